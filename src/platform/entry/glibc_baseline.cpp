/*
 * Lets the module start on older C libraries (glibc 2.28 on, x86-64): the
 * two calls that a current library gives new symbol versions are bound to
 * their old versions, which every library since has kept.
 *
 * - The start-up code of a current library calls __libc_start_main of
 *   version 2.34, which runs the program's constructors itself. The link
 *   sends that call here (--wrap), and this passes it to the old version
 *   with a routine that runs the constructors, as the start-up code of
 *   older libraries did.
 * - fstatat became a function of the library in version 2.33; before,
 *   the headers turned it into __fxstatat, which the library still offers
 *   (the module's stat and fstat are made of it: library_calls.cpp).
 *
 * Only the module links this file, so tests and tools use the library as
 * it is.
 */
#include <sys/stat.h>

typedef int (*MainRoutine)(int, char **, char **);
typedef void (*StartRoutine)(int, char **, char **);

extern "C" {
int QelOldStartMain(MainRoutine main, int argc, char **argv, StartRoutine init, void (*fini)(void),
                    void (*loaderFini)(void), void *stackEnd);
int QelOldStatAt(int version, int folder, const char *path, struct stat *info, int flags);

/* Set by the linker around the program's constructor table; _init is the
   start-up code's own initialisation. */
extern StartRoutine __init_array_start[];
extern StartRoutine __init_array_end[];
void _init(void);
}

__asm__(".symver QelOldStartMain,__libc_start_main@GLIBC_2.2.5");
__asm__(".symver QelOldStatAt,__fxstatat@GLIBC_2.4");

/* The program's constructors, in the order of their table (the loader runs
   the pre-initialisers of a dynamically linked program itself). */
static void RunConstructors(int argc, char **argv, char **environment)
{
    _init();
    for (StartRoutine *routine = __init_array_start; routine < __init_array_end; routine++)
        (*routine)(argc, argv, environment);
}

/* The current start-up code passes no constructor routine; the old entry
   then expects one. Destructors are run by the loader in both. */
extern "C" int __wrap___libc_start_main(MainRoutine main, int argc, char **argv, StartRoutine init, void (*fini)(void),
                                 void (*loaderFini)(void), void *stackEnd)
{
    (void)init, (void)fini;
    return QelOldStartMain(main, argc, argv, RunConstructors, 0, loaderFini, stackEnd);
}

/* The old call takes the structure's layout first: 1 is x86-64's, the one the headers describe. */
enum { STAT_LAYOUT = 1 };

extern "C" int fstatat(int folder, const char *path, struct stat *info, int flags) noexcept
{
    return QelOldStatAt(STAT_LAYOUT, folder, path, info, flags);
}
