/*
 * The program entry on Linux: keeps the arguments for the module, which
 * takes them as the list they are (PlatformArguments), and calls WinMain
 * with the program's instance handle. WinMain's one command line is empty:
 * nothing on Linux joins the arguments into one text.
 */
#include "platform/linux/window_system.h"

static struct QelInstance programInstance;

/* The kernel's note of the path the program was started by, among the
   values it gives a program after its environment. */
enum { AUX_EXECUTABLE_NAME = 31 };

int main(int argc, char **argv)
{
    static char noCommandLine[1];
    qelArguments = argv + 1;
    qelArgumentCount = argc - 1;
    /* the program's own path where /proc cannot say it (a container) */
    char **end = argv + argc + 1;
    while (*end)
        end++;
    for (unsigned long *value = (unsigned long *)(end + 1); value[0]; value += 2)
        if (value[0] == AUX_EXECUTABLE_NAME)
            qelStartedAs = (const char *)value[1];
    return WinMain(&programInstance, 0, noCommandLine, 1);
}
