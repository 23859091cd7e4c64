/*
 * The layer's signal handlers, put in place only where the signal is not
 * ignored: a program started under nohup, or as a background job whose
 * interrupts the shell ignores, keeps them ignored, as the shell asked.
 */
#ifndef QEL_PLATFORM_LINUX_SIGNALS_H
#define QEL_PLATFORM_LINUX_SIGNALS_H

#include <signal.h>

/* Puts handler in place for signalNumber (with the sigaction flags given)
   unless the signal is ignored now; previous, when not null, receives the
   action before. Returns 1 when the handler was put in place. */
int QelCatchSignal(int signalNumber, void (*handler)(int), int flags, struct sigaction *previous);

#endif
