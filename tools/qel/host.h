/*
 * The tool as the core's host: messages become one line on stderr, the
 * password is asked for on the terminal, fatal exits end the tool; qel t
 * creates nothing.
 */
#ifndef QEL_TOOLS_HOST_H
#define QEL_TOOLS_HOST_H

#include <string>

/* What the core reported through named dialogs during this run. */
struct HostReport {
    int damagedHeaders; /* header-error and truncated-archive reports */
    int messages;       /* every report */
};

extern HostReport hostReport;

/* Points the core at the tool: qel x writes files, qel t (testOnly) only
   checks them. Every command that reads an archive calls it first. */
void UseToolHost(bool testOnly);

/* The volume in modulePath as a host path (UTF-8, slashes). */
std::string CurrentVolumeName();

#endif
