/*
 * Fuzz target: the installer's command line (ParseCommandLine: /S, /D=,
 * /LOG=, /ANSWERS=, /CHECK, /LIST, /? and their long forms). Besides the
 * sanitizers' watch: a line is taken whole or refused with the switch
 * named, every text ends within its field, and a second reading gives the
 * same options.
 */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "fuzz/sandbox.h"
#include "shell/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string line((const char *)data, size);
    line = line.substr(0, strnlen(line.c_str(), line.size()));
    int taken = ParseCommandLine(line.c_str());
    RunOptions first = runOptions;
    for (const char *text : {first.target, first.logPath, first.answers, first.refused})
        fuzz::Require(memchr(text, 0, PATH_SIZE) != nullptr, "a switch's text runs past its field", line);
    fuzz::Require(taken ? first.refused[0] == 0 : first.refused[0] != 0,
                  "a refused line that names no switch, or a taken one that does", line);
    fuzz::Require(ParseCommandLine(line.c_str()) == taken && memcmp(&first, &runOptions, sizeof first) == 0,
                  "the same line read twice gives other options", line);
    return 0;
}
