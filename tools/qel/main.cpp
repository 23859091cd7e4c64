/* qel: creates, lists, tests and extracts QEL archives. */
#include <cstdio>
#include <cstring>
#include <new>

#include "host.h"
#include "tool.h"
#include "unpack/audio_lanes.h"
#include "unpack/lz_decoder.h"

static const char usage[] =
    "usage: qel COMMAND [OPTIONS] ARCHIVE ...\n"
    "\n"
    "commands:\n"
    "  a ARCHIVE PATH...      create ARCHIVE from files and folders (recursively);\n"
    "                         -v SIZE splits it into volumes of SIZE bytes\n"
    "  l ARCHIVE              list the entries\n"
    "  t ARCHIVE              test: decode every entry and check its CRC\n"
    "  x ARCHIVE [MASK...]    extract the entries that match the masks\n"
    "\n"
    "`qel COMMAND --help` describes a command and its options.\n"
    "\n"
    "exit codes: 0 ok; 1 an entry was not extracted, or input was refused;\n"
    "2 the archive is damaged or not found; 3 a CRC error; 5 a write error;\n"
    "7 the next volume is missing and no terminal can ask for it; 8 out of memory.\n";

int main(int argc, char **argv)
{
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        std::fputs(usage, argc < 2 ? stderr : stdout);
        return argc < 2 ? EXIT_REFUSED : 0;
    }
    UseToolHost(false);
    Arguments args(argv + 2, argv + argc);
    std::string command = argv[1];
    try {
        if (command == "a")
            return RunAdd(args);
        if (command == "l")
            return RunList(args);
        if (command == "t")
            return RunExtract(args, true);
        if (command == "x")
            return RunExtract(args, false);
    } catch (const std::bad_alloc &) {
        Complain("out of memory");
        return 8;
    }
    Complain("unknown command \"" + command + "\" (see qel --help)");
    return EXIT_REFUSED;
}
