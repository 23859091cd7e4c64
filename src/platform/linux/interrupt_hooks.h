/*
 * An installation that can be undone defers its interrupts
 * (interrupts.cpp): the layer's signal handlers and its waits meet it
 * through these hooks (qelNoteInterrupt is set while it does, null
 * otherwise).
 */
#ifndef QEL_PLATFORM_LINUX_INTERRUPT_HOOKS_H
#define QEL_PLATFORM_LINUX_INTERRUPT_HOOKS_H

/* Notes the signal for the installation instead of ending the program. */
extern void (*qelNoteInterrupt)(int signalNumber);

/* Hands a noted signal to the installation (platform.h), from a wait that
   the signal cut short. */
void PlatformCheckInterrupt();

/* Puts the entry files' handler in place for the interrupting signals
   (entry_files.cpp), unless they are ignored. */
void QelGuardInterrupts(void);

#endif
