/*
 * Fuzz target: the installer's command line (ParseCommandLine: /S, /D=,
 * /LOG=, /ANSWERS=, /CHECK, /LIST, /? and their long forms), as Windows
 * gives it (the input up to its first NUL, one line split into items) and
 * as Linux does (the input's NUL-separated pieces, a list of arguments).
 * Besides the sanitizers' watch: a command line is taken whole or refused
 * with the switch named, every text ends within its field, and a second
 * reading gives the same options.
 */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/sandbox.h"
#include "platform/common/switch_line.h"
#include "shell/command_line.h"

/* Parses the items twice and checks the options. */
static void CheckItems(std::vector<char *> &items, const std::string &input)
{
    int taken = ParseCommandLine((int)items.size(), items.data());
    RunOptions first = runOptions;
    for (const char *text : {first.target, first.logPath, first.answers, first.refused})
        fuzz::Require(memchr(text, 0, PATH_SIZE) != nullptr, "a switch's text runs past its field", input);
    fuzz::Require(taken ? first.refused[0] == 0 : first.refused[0] != 0,
                  "a refused command line that names no switch, or a taken one that does", input);
    fuzz::Require(ParseCommandLine((int)items.size(), items.data()) == taken &&
                      memcmp(&first, &runOptions, sizeof first) == 0,
                  "the same command line read twice gives other options", input);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string input((const char *)data, size);
    std::string line = input.substr(0, strnlen(input.c_str(), input.size()));
    std::vector<char> buffer(line.size() + 1);
    std::vector<char *> items(line.size() / 2 + 1);
    items.resize((size_t)SplitSwitchLine(line.c_str(), buffer.data(), items.data(), (int)items.size()));
    CheckItems(items, input);

    std::vector<std::string> pieces;
    for (size_t at = 0; at <= input.size();) {
        size_t end = input.find('\0', at);
        if (end == std::string::npos)
            end = input.size();
        pieces.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    std::vector<char *> list;
    for (std::string &piece : pieces)
        list.push_back(piece.data());
    CheckItems(list, input);
    return 0;
}
