/* Interrupts while an installation can be undone: the handlers only note
   them, and the installation acts on them where it can stop. */
#include "platform/platform.h"

#include <signal.h>
#include <unistd.h>

#include "platform/linux/interrupt_hooks.h"

void (*qelNoteInterrupt)(int signalNumber);

static void (*interruptHandler)(int);
static volatile sig_atomic_t pendingInterrupt;

static void NoteInterrupt(int signalNumber)
{
    if (!pendingInterrupt)
        pendingInterrupt = signalNumber;
}

void PlatformDeferInterrupts(void (*handler)(int signalNumber))
{
    interruptHandler = handler;
    qelNoteInterrupt = handler ? NoteInterrupt : 0;
    if (handler)
        QelGuardInterrupts();
}

void PlatformCheckInterrupt()
{
    void (*handler)(int) = interruptHandler;
    /* once: a signal during the handler's undo ends the run as before */
    if (pendingInterrupt && handler) {
        PlatformDeferInterrupts(0);
        handler(pendingInterrupt);
    }
}

/* No longer deferred, the layer's handlers end the program as they would
   have (the terminal given back first). */
void PlatformEndByInterrupt(int signalNumber)
{
    raise(signalNumber);
    _exit(128 + signalNumber);
}
