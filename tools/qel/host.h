/*
 * The tool as the core's host: messages become one line on stderr, the
 * password is asked for on the terminal, fatal exits end the tool; qel t
 * creates nothing.
 */
#ifndef QEL_TOOLS_HOST_H
#define QEL_TOOLS_HOST_H

#include <string>
#include <vector>

#include "path_masks.h"

/* What the core reported through named dialogs during this run. */
struct HostReport {
    int damagedHeaders; /* header-error and truncated-archive reports */
    int messages;       /* every report */
};

extern HostReport hostReport;

/* Points the core at the tool: qel x writes files, qel t (testOnly) only
   checks them. Every command that reads an archive calls it first. */
void UseToolHost(bool testOnly);

/* The masks that choose the entries qel x extracts (null: every entry);
   each notes whether it matched one. */
void SelectByMasks(qel::PathMasks *masks);

/* qel x's destination folder (a host path), made when the first entry is
   written; empty: the current folder. */
void MakeDestinationWhenNeeded(const std::string &folder);

/* The volume in modulePath as a host path (UTF-8, slashes). */
std::string CurrentVolumeName();

#endif
