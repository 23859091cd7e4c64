/*
 * Prints one line and returns 0, whatever puts reports.
 */
#include <stdio.h>

int main(void)
{
    puts("hello from an installed program");
    return 0;
}
