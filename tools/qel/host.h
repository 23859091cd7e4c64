/*
 * The tool as the core's host: messages become one line on stderr, the
 * password is asked for on the terminal, fatal exits end the tool; qel t
 * creates nothing.
 */
#ifndef QEL_TOOLS_HOST_H
#define QEL_TOOLS_HOST_H

#include <string>
#include <vector>

/* What the core reported through named dialogs during this run. */
struct HostReport {
    int damagedHeaders; /* header-error and truncated-archive reports */
    int messages;       /* every report */
};

extern HostReport hostReport;

/* Points the core at the tool: qel x writes files, qel t (testOnly) only
   checks them. Every command that reads an archive calls it first. */
void UseToolHost(bool testOnly);

/* The masks of qel x's command line (the installer's form): the host
   notes which of them an entry matched. */
void WatchMasks(const std::vector<std::string> &masks);

/* The indexes of the watched masks that no entry matched. */
std::vector<size_t> UnmatchedMasks();

/* The volume in modulePath as a host path (UTF-8, slashes). */
std::string CurrentVolumeName();

#endif
