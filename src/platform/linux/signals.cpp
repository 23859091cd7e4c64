/*
 * Reads a signal's current action before replacing its handler.
 */
#include "platform/linux/signals.h"

__sighandler_t QelCatchSignal(int signalNumber, __sighandler_t handler)
{
    struct sigaction now;
    // A failed query also reports SIG_IGN, installing nothing.
    if (sigaction(signalNumber, 0, &now) != 0 || now.sa_handler == SIG_IGN)
        return SIG_IGN;
    return signal(signalNumber, handler);
}
