/*
 * The module's implementation of the core's host.
 */
#ifndef QEL_SHELL_MODULE_HOST_H
#define QEL_SHELL_MODULE_HOST_H

/* Points the core at the module's dialogs, before anything can fail. */
void UseModuleHost();

#endif
