/* The layer's last-error value, set from the C library's error numbers. */
#ifndef QEL_PLATFORM_LINUX_LAST_ERROR_H
#define QEL_PLATFORM_LINUX_LAST_ERROR_H

/* Sets the last error to the platform code nearest to an errno value. */
void SetLastErrorFromErrno(int error);

#endif
