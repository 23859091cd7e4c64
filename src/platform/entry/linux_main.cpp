/*
 * The program entry on Linux: keeps the arguments for the module, which
 * takes them as the list they are (PlatformArguments), and calls WinMain
 * with the program's instance handle. WinMain's one command line, the
 * arguments joined (those with blanks quoted), is for the layer's own
 * test programs.
 */
#include <string.h>

#include "platform/linux/window_system.h"

static struct QelInstance programInstance;

int main(int argc, char **argv)
{
    static char commandLine[8192];
    qelArguments = argv + 1;
    qelArgumentCount = argc - 1;
    size_t n = 0;
    for (int i = 1; i < argc; i++) {
        size_t length = strlen(argv[i]);
        int quote = strchr(argv[i], ' ') != 0;
        if (n + length + 4 >= sizeof commandLine)
            break;
        if (n)
            commandLine[n++] = ' ';
        if (quote)
            commandLine[n++] = '"';
        memcpy(commandLine + n, argv[i], length);
        n += length;
        if (quote)
            commandLine[n++] = '"';
    }
    commandLine[n] = 0;
    return WinMain(&programInstance, 0, commandLine, 1);
}
