/* qel x and qel t: run the installer's own extraction driver. */
#include <cstdio>

#include "tool.h"

static const char extractHelp[] =
    "usage: qel x [-o DEST] ARCHIVE [MASK...]\n"
    "\n"
    "Extracts the entries that match a mask (default *.*) into DEST (default:\n"
    "the current folder), with their stored dates, times and read-only bits,\n"
    "exactly as the installer does. Masks work as in the installer: '*' stops\n"
    "at a dot, '?' is one character, a mask with a wildcard applies to its\n"
    "folder and every folder below it (docs\\*.* for everything in docs).\n";

static const char testHelp[] =
    "usage: qel t ARCHIVE\n"
    "\n"
    "Tests ARCHIVE: decodes every entry exactly as the installer does and\n"
    "checks its CRC-32, creating nothing. Exit code 3 reports a CRC error.\n";

int RunExtract(const Arguments &args, bool testOnly)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(testOnly ? testHelp : extractHelp, stdout);
        return 0;
    }
    Complain("extraction is not available in this build yet");
    return EXIT_REFUSED;
}
