/*
 * Fuzz target: the mask matcher (MatchMask) and the selection of entries
 * (IsSelected) against a reference written from the rules as they read:
 * a drive prefix is dropped, a mask with a wildcard applies to its folder
 * and the folders below it, one without only to its own folder, and names
 * match the DOS way ('*' runs to the next dot, '?' takes one character, all
 * the bytes of its UTF-8, or none at the end, letters fold). Input: lines; the first is the entry's
 * name, every other a mask, an exclude mask when it begins with '-'.
 */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "extract/masks.h"
#include "fuzz/sandbox.h"

namespace {

enum { TEXT_MAX = 259 }; /* the longest entry name and mask */

std::string Upper(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return s;
}

/* The name rule, one character of the mask at a time. */
bool NameMatches(const std::string &m, const std::string &s)
{
    if (m.empty())
        return s.empty();
    if (m[0] == '*') {
        size_t maskDot = m.find('.', 1);
        if (maskDot == std::string::npos)
            return true; /* the rest of the name, whatever it is */
        std::string maskRest = m.substr(maskDot + 1);
        size_t nameDot = s.find('.');
        if (nameDot == std::string::npos)
            return maskRest.empty() || maskRest[0] == '*';
        std::string nameRest = s.substr(nameDot + 1);
        if (maskRest.empty() && !nameRest.empty())
            return false;
        return NameMatches(maskRest, nameRest);
    }
    if (m[0] == '?') {
        size_t character = s.empty() ? 0 : 1;
        while (character < s.size() && (static_cast<unsigned char>(s[character]) & 0xC0) == 0x80)
            character++;
        return NameMatches(m.substr(1), s.substr(character));
    }
    return !s.empty() && Upper(m.substr(0, 1)) == Upper(s.substr(0, 1)) && NameMatches(m.substr(1), s.substr(1));
}

struct Parts {
    std::string folder, name;
    bool wildcard;
};

/* Drive prefix (to the first colon) dropped; the name after the last
   separator, or after a colon left when there is none. */
Parts Split(const std::string &path)
{
    size_t colon = path.find(':');
    std::string rest = colon == std::string::npos ? path : path.substr(colon + 1);
    size_t separator = rest.find_last_of("\\/");
    size_t nameAt = 0;
    if (separator != std::string::npos)
        nameAt = separator + 1;
    else if (rest.find(':') != std::string::npos)
        nameAt = rest.find(':') + 1;
    return {rest.substr(0, nameAt), rest.substr(nameAt), rest.find_first_of("?*") != std::string::npos};
}

bool MaskMatches(const std::string &mask, const std::string &path, bool checkFolders)
{
    Parts m = Split(mask), p = Split(path);
    if (checkFolders) {
        if (m.wildcard ? Upper(p.folder).compare(0, m.folder.size(), Upper(m.folder)) != 0 ||
                             p.folder.size() < m.folder.size()
                       : Upper(m.folder) != Upper(p.folder))
            return false;
    }
    return NameMatches(m.name, p.name);
}

/* The pieces between line ends, each cut at a NUL and at TEXT_MAX. */
std::vector<std::string> Lines(const uint8_t *data, size_t size)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; i++) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += (char)data[i];
    }
    for (std::string &line : lines) {
        line = line.substr(0, strnlen(line.c_str(), line.size()));
        if (line.size() > TEXT_MAX)
            line.resize(TEXT_MAX);
    }
    return lines;
}

/* ASCII letters in the other case: the matcher must not see a difference. */
std::string FlipCase(std::string s)
{
    for (char &c : s)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            c = (char)(c ^ 0x20);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> lines = Lines(data, size);
    const std::string &name = lines[0];
    WalkIncludeMasks(2);
    AddExcludeMask(0);
    bool included = false, excluded = false;
    for (size_t i = 1; i < lines.size() && i < 64; i++) {
        bool exclude = !lines[i].empty() && lines[i][0] == '-';
        std::string mask = exclude ? lines[i].substr(1) : lines[i];
        bool expected = MaskMatches(mask, name, true);
        fuzz::Require(MatchMask(mask.c_str(), name.c_str(), 1) == expected, "MatchMask differs from the rules",
                      mask + " against " + name);
        fuzz::Require(MatchMask(mask.c_str(), name.c_str(), 0) == MaskMatches(mask, name, false),
                      "MatchMask without folders differs from the rules", mask + " against " + name);
        fuzz::Require(MatchMask(mask.c_str(), FlipCase(name).c_str(), 1) == expected,
                      "MatchMask sees letter case", mask + " against " + name);
        if (exclude) {
            AddExcludeMask(mask.c_str());
            excluded = excluded || expected;
        } else if (!mask.empty()) {
            AddIncludeMask(mask.c_str());
            included = included || expected;
        }
    }
    fuzz::Require(IsSelected(name.c_str()) == (included && !excluded), "IsSelected differs from the rules", name);
    fuzz::Require(IsExcluded(name.c_str()) == excluded, "IsExcluded differs from the rules", name);
    WalkIncludeMasks(2);
    AddExcludeMask(0);
    return 0;
}
