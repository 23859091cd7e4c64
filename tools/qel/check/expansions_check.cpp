/*
 * What a command's line asks to be expanded: the script's sequences are
 * %%D, %%A, %%F, %%P, %%T, %%L and %%" in capitals (%%p stays as written), and
 * only Run and RunWait expand the environment's %NAME% (elsewhere it stays
 * as written, and a folder with it is a folder of that name).
 */
#include "check/checks.h"

namespace qel {

namespace {

/* The commands whose words name a folder or a file, where a text left
   unexpanded makes a wrong path. */
const std::vector<std::string> pathCommands = {
    "SetDestination", "BrowseDestination", "SetArchivePath", "Include", "Exclude", "RemoveFile", "IfExists",
};

bool IsNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '(' ||
           c == ')';
}

} // namespace

std::vector<std::string> EnvironmentReferences(const std::string &text)
{
    std::vector<std::string> names;
    for (size_t p = 0; p < text.size(); p++) {
        if (text[p] != '%')
            continue;
        if (p + 1 < text.size() && text[p + 1] == '%') {
            p++; /* a script sequence, %%X */
            continue;
        }
        size_t end = p + 1;
        while (end < text.size() && IsNameCharacter(text[end]))
            end++;
        if (end < text.size() && text[end] == '%' && end > p + 1) {
            names.push_back(text.substr(p + 1, end - p - 1));
            p = end;
        }
    }
    return names;
}

void CheckExpansions(ScriptModel &model, const ScriptLine &line)
{
    const std::string &text = line.text;
    std::string command = Token(text, 0);
    if (!IsCommandKeyword(command))
        return;
    for (size_t p = text.find("%%"); p != std::string::npos; p = text.find("%%", p + 2)) {
        char c = p + 2 < text.size() ? text[p + 2] : 0;
        if (c == 'd' || c == 'a' || c == 'f' || c == 'p' || c == 't' || c == 'l') {
            model.Error(line.number, "%%" + std::string(1, c) + " is no sequence of the installer's, which are in "
                                     "capitals: it stays as written; write %%" + std::string(1, char(c - 32)));
            return;
        }
    }
    if (!Contains(pathCommands, command))
        return;
    for (const std::string &name : EnvironmentReferences(text)) {
        std::string instead = SameNoCase(name, "ProgramFiles") || SameNoCase(name, "ProgramFiles(x86)")
                                  ? "; the program-files folder is %%P"
                              : SameNoCase(name, "TEMP") || SameNoCase(name, "TMP") ? "; the temporary folder is %%T"
                                                                                    : "";
        model.Error(line.number, "%" + name + "% stays as written here, a folder of that name: only Run and RunWait "
                                 "expand the environment's %NAME%" + instead);
        return;
    }
}

} // namespace qel
