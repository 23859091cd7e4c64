#include "platform/linux/signals.h"

#include <string.h>

int QelCatchSignal(int signalNumber, void (*handler)(int), int flags, struct sigaction *previous)
{
    struct sigaction current;
    if (sigaction(signalNumber, 0, &current) != 0 || current.sa_handler == SIG_IGN)
        return 0;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    return sigaction(signalNumber, &action, previous) == 0;
}
