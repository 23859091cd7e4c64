/*
 * The tool's side of the routines the extraction core calls on its host:
 * named dialogs become one line on stderr, fatal exits end the tool.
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

/* The volume in modulePath as a host path (UTF-8, slashes). */
std::string CurrentVolumeName();

#endif
