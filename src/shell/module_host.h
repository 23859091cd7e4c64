/*
 * The module's implementation of the core's host.
 */
#ifndef QEL_SHELL_MODULE_HOST_H
#define QEL_SHELL_MODULE_HOST_H

/* Points the core at the module's dialogs, before anything can fail. */
void UseModuleHost();

/* The same, creating nothing: the core checks the entries only (/CHECK). */
void UseModuleCheckHost();

/* A start-up message (ui/message_box.h): a message box, a line in the log,
   and in a silent run a line on standard error instead of the box. */
void ShowStartupMessage(const char *text);

/* 1 for the messages about one entry, which the log records as that
   entry's outcome. */
int IsEntryFailureMessage(const char *name);

#endif
