/*
 * The layer's signal handlers, put in place only where the signal is not
 * ignored: a program started under nohup, or as a background job whose
 * interrupts the shell ignores, keeps them ignored, as the shell asked.
 */
#ifndef QEL_PLATFORM_LINUX_SIGNALS_H
#define QEL_PLATFORM_LINUX_SIGNALS_H

#include <signal.h>

/* Puts handler in place for signalNumber (system calls it interrupts go
   on) unless the signal is ignored now. Returns the handler before, or
   SIG_IGN when the signal stays ignored. */
__sighandler_t QelCatchSignal(int signalNumber, __sighandler_t handler);

#endif
