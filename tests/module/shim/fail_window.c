/* Preloaded into a run of the module: refuses exactly the allocation of the
   decoder's 1 MiB window, so the start-up's memory message can be tested. */
#include <stddef.h>

void *__libc_malloc(size_t size);

void *malloc(size_t size)
{
    if (size == 0x100000)
        return 0;
    return __libc_malloc(size);
}
