/* qel: creates, lists, tests and extracts QEL archives, and builds installers. */
#include <cstdio>
#include <cstring>
#include <new>

#include "host.h"
#include "tool.h"

// Dispatches one run of qel: the first argument picks the command, the rest go to that command's
// Run function, and its result becomes the exit code. Requests for help or the version are
// answered before the tool host is set up. Memory running out inside a command ends here as exit
// code 8.
static const char usage[] =
    "usage: qel COMMAND [OPTIONS] ARGUMENTS...\n"
    "\n"
    "commands:\n"
    "  a ARCHIVE PATH...      create ARCHIVE from files and folders (recursively);\n"
    "                         with --sfx MODULE an installer, its script checked\n"
    "  l ARCHIVE              list the entries\n"
    "  t ARCHIVE              test: decode every entry and check its CRC\n"
    "  x ARCHIVE [MASK...]    extract the entries that match the masks\n"
    "  sfx ARCHIVE OUTPUT     make an installer of an existing archive\n"
    "  lint SCRIPT            check an install script against a module's dialogs\n"
    "\n"
    "`qel COMMAND --help` describes a command and its options; `qel --version`\n"
    "names this version.\n"
    "\n"
    "exit codes: 0 ok; 1 an entry was not extracted, or input was refused;\n"
    "2 the archive is damaged or not found; 3 a CRC error; 5 a write error;\n"
    "7 the next volume is missing and no terminal can ask for it; 8 out of memory.\n";

int main(int argc, char **argv)
{
    // A bare qel is a usage mistake, so the text goes to stderr with a failing code; asked for,
    // the same text goes to stdout and succeeds.
    if (argc < 2) {
        std::fputs(usage, stderr);
        return EXIT_REFUSED;
    }
    std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(usage, stdout);
        return 0;
    }
    if (command == "--version" || command == "-V") {
        std::printf("qel %s\n", QEL_VERSION);
        return 0;
    }
    UseToolHost(false);
    // For "qel x a.qel b" argc is 4 and args holds a.qel and b; after a command alone the range is
    // empty.
    Arguments args(argv + 2, argv + argc);
    try {
        if (command == "a")
            return RunAdd(args);
        if (command == "l")
            return RunList(args);
        if (command == "t")
            return RunExtract(args, true);
        if (command == "x")
            return RunExtract(args, false);
        if (command == "sfx")
            return RunSfx(args);
        if (command == "lint")
            return RunLint(args);
    } catch (const std::bad_alloc &) {
        Complain("out of memory");
        return 8;
    }
    // Reached when no name matched, since a matching branch returns.
    Complain("unknown command \"" + command + "\" (see qel --help)");
    return EXIT_REFUSED;
}
