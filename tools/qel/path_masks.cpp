#include "path_masks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fnmatch.h>

namespace qel {

void PathMasks::Add(const std::string &mask)
{
    std::string text = mask;
    while (text.size() > 1 && text.back() == '/')
        text.pop_back(); /* "build/" names the folder */
    if (text.empty())
        throw MaskError("an empty mask matches nothing");
    given.push_back(mask);
    masks.push_back(text);
    used.push_back(false);
}

void PathMasks::AddFromFile(const std::string &path)
{
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (!in)
        throw MaskError("cannot read the masks of \"" + path + "\": " + std::strerror(errno));
    std::string line;
    for (int c = 0; c != EOF;) {
        c = std::fgetc(in);
        if (c != '\n' && c != EOF) {
            line += char(c);
            continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            Add(line);
        line.clear();
    }
    bool failed = std::ferror(in);
    std::fclose(in);
    if (failed)
        throw MaskError("cannot read the masks of \"" + path + "\"");
}

/* As the shell and other archivers match them: a mask without a '/'
   matches the name in every folder, one with a '/' the path from the top. */
bool PathMasks::Matches(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    bool matched = false;
    for (size_t i = 0; i < masks.size(); i++) {
        bool whole = masks[i].find('/') != std::string::npos;
        if (fnmatch(masks[i].c_str(), whole ? path.c_str() : name.c_str(), whole ? FNM_PATHNAME : 0) == 0) {
            used[i] = true;
            matched = true;
        }
    }
    return matched;
}

/* Every folder is tried, so that each mask that would match counts as used. */
bool PathMasks::MatchesOrLiesIn(const std::string &path)
{
    bool matched = false;
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        matched |= Matches(path.substr(0, slash));
    return Matches(path) || matched;
}

std::vector<std::string> PathMasks::Unused() const
{
    std::vector<std::string> unused;
    for (size_t i = 0; i < masks.size(); i++)
        if (!used[i])
            unused.push_back(given[i]);
    return unused;
}

} // namespace qel
