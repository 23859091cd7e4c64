/*
 * Fuzz target: the program-manager command strings the module sends over
 * DDE ([CreateGroup(..)][AddItem(..)][ReplaceItem(..)]), carried out by the
 * Linux layer's program-group server on desktop-menu files in a folder of
 * the target's own. Every file made must lie there, be named from letters,
 * digits and '-', and hold only the lines its kind has: a name or command
 * line can never add a line of its own.
 */
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fuzz/sandbox.h"
#include "platform/linux/progman.h"

namespace {

std::string home;

std::vector<std::string> LinesOf(const std::string &path)
{
    std::vector<uint8_t> bytes = fuzz::ReadBytes(path);
    std::vector<std::string> lines(1);
    for (uint8_t b : bytes) {
        if (b == '\n')
            lines.emplace_back();
        else
            lines.back() += (char)b;
    }
    fuzz::Require(lines.back().empty(), "a menu file that does not end its last line", path);
    lines.pop_back();
    return lines;
}

/* "[Desktop Entry]", then each key of its kind at most once. */
void CheckDesktopEntry(const std::string &path, const std::vector<std::string> &keys)
{
    std::vector<std::string> lines = LinesOf(path);
    fuzz::Require(!lines.empty() && lines[0] == "[Desktop Entry]", "a launcher without its group line", path);
    std::map<std::string, int> seen;
    for (size_t i = 1; i < lines.size(); i++) {
        std::string key = lines[i].substr(0, lines[i].find('='));
        bool known = lines[i].find('=') != std::string::npos && std::find(keys.begin(), keys.end(), key) != keys.end();
        fuzz::Require(known && seen[key]++ == 0, "a launcher line of no key, or a key twice", path + ": " + lines[i]);
    }
}

/* The merged menu: its fixed tags and no more (a group's name may hold
   line breaks, which XML text keeps). */
void CheckMenu(const std::string &path)
{
    std::vector<uint8_t> text = fuzz::ReadBytes(path);
    size_t tags = 0;
    for (uint8_t c : text)
        tags += c == '<';
    fuzz::Require(tags == 14, "a menu file with tags of its own", path);
}

bool StartsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool IdName(const std::string &name, const std::string &suffix)
{
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (size_t i = 0; i + suffix.size() < name.size(); i++) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    }
    return true;
}

void CheckMade()
{
    for (const std::string &path : fuzz::ListTree(home)) {
        if (path.back() == '/')
            continue;
        std::string full = home + "/" + path;
        std::string name = path.substr(path.rfind('/') + 1);
        if (StartsWith(path, "data/applications/") && IdName(name, ".desktop"))
            CheckDesktopEntry(full, {"Type", "Exec", "Name", "Icon", "Path", "Categories"});
        else if (StartsWith(path, "data/desktop-directories/") && IdName(name, ".directory"))
            CheckDesktopEntry(full, {"Type", "Name"});
        else if (StartsWith(path, "config/menus/applications-merged/") && IdName(name, ".menu"))
            CheckMenu(full);
        else
            fuzz::Require(false, "a file the program-group server should not make", full);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (home.empty()) {
        home = fuzz::ProcessFolder() + "/home";
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    }
    fuzz::FreshFolder(home);
    static ProgmanState state;
    state = ProgmanState();
    RunProgmanCommands(&state, (const char *)data, size);
    CheckMade();
    fuzz::RequireOnly(fuzz::ProcessFolder(), {"home/"});
    return 0;
}
