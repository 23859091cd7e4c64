/*
 * The Include and Exclude masks against the files the installer carries,
 * when the builder has them: a mask that matches none of them, and names a
 * mask misses that a reader would take it to match. The installer's masks
 * are the DOS kind (docs/SCRIPT.md): '*' stops at the first dot, and a
 * mask without a wildcard matches in its own folder only; a reader expects
 * what a shell does, '*.gz' taking changelog.Debian.gz, 'readme.txt' the
 * one in docs too.
 */
#include <fnmatch.h>

#include "check/checks.h"
#include "extract/masks.h"
#include "platform/linux/codepages.h"

namespace qel {

namespace {

enum { NAMES_SHOWN = 3 };

/* A mask as the installer stores it: '/' is '\'. */
std::string InstallerForm(std::string mask)
{
    for (char &c : mask)
        if (c == '/')
            c = '\\';
    return mask;
}

/* The folder part of a path (up to its last '\', kept) and its name. */
std::pair<std::string, std::string> Parts(const std::string &path)
{
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::make_pair(std::string(), path)
                                      : std::make_pair(path.substr(0, slash + 1), path.substr(slash + 1));
}

/* What a reader takes the mask to match: its name as a shell pattern (a
   '*' across dots too), in every folder without a folder part, else in
   that folder and below. Letter case aside, as the installer compares. */
bool ReaderMatches(const std::string &mask, const std::string &name)
{
    auto [maskFolder, maskName] = Parts(mask);
    auto [folder, file] = Parts(name);
    if (!maskFolder.empty() && UpperAscii(folder).rfind(UpperAscii(maskFolder), 0) != 0)
        return false;
    return fnmatch(UpperAscii(maskName).c_str(), UpperAscii(file).c_str(), FNM_NOESCAPE) == 0;
}

std::string Shown(const std::string &name)
{
    return name;
}

/* "a, b, c and 5 more". */
std::string Some(const std::vector<std::string> &names)
{
    std::string out;
    for (size_t i = 0; i < names.size() && i < NAMES_SHOWN; i++)
        out += (i ? ", " : "") + Shown(names[i]);
    if (names.size() > NAMES_SHOWN)
        out += " and " + std::to_string(names.size() - NAMES_SHOWN) + " more";
    return out;
}

size_t Dots(const std::string &text)
{
    size_t n = 0;
    for (char c : text)
        n += c == '.';
    return n;
}

/* Why the installer misses what a reader expects, and the mask that takes
   it as well. */
std::string WayOut(const MaskUse &use, const std::string &mask, const std::vector<std::string> &missed)
{
    std::string command = use.include ? "Include " : "Exclude ";
    auto [maskFolder, maskName] = Parts(mask);
    size_t star = maskName.find('*');
    if (star == std::string::npos) {
        std::string wildcard = mask.substr(0, mask.size() - 1) + "?";
        return "a mask without a wildcard matches in " + (maskFolder.empty() ? std::string("the top folder")
                                                                              : "its own folder") +
               " only, one with a wildcard in every folder below too: " + command + wildcard;
    }
    size_t extra = 0;
    for (const std::string &name : missed) {
        size_t dots = Dots(Parts(name).second);
        if (dots > Dots(maskName) && dots - Dots(maskName) > extra)
            extra = dots - Dots(maskName);
    }
    std::string more = "*";
    for (size_t i = 0; i < extra; i++)
        more += ".*";
    std::string wider = maskFolder + maskName.substr(0, star) + more + maskName.substr(star + 1);
    return "the installer's * stops at the first dot of a name; add " + command + wider +
           (extra > 1 ? " (and the forms with fewer dots)" : "");
}

} // namespace

void CheckMasks(ScriptModel &model)
{
    if (!model.archiveNames || model.archiveNames->empty())
        return;
    const std::vector<std::string> &names = *model.archiveNames;
    const MaskUse *firstEmpty = nullptr;
    bool anyIncludeMatches = false;
    std::vector<std::pair<const MaskUse *, std::string>> said; /* the warnings, until the error is known */
    for (const MaskUse &use : model.masks) {
        if (!model.reached.count(use.block) || use.mask.find("%%") != std::string::npos)
            continue;
        std::string mask = InstallerForm(use.mask);
        std::vector<std::string> matched, missed;
        bool shellClasses = mask.find('[') != std::string::npos;
        for (const std::string &name : names) {
            if (MatchMask(mask.c_str(), name.c_str(), 1))
                matched.push_back(name);
            else if (!shellClasses && ReaderMatches(mask, name))
                missed.push_back(name);
        }
        const char *command = use.include ? "Include " : "Exclude ";
        if (use.include)
            anyIncludeMatches = anyIncludeMatches || !matched.empty();
        if (matched.empty() && use.include && !firstEmpty)
            firstEmpty = &use;
        std::string text;
        if (matched.empty())
            text = command + use.mask + " matches no file of the archive";
        else if (!missed.empty())
            text = command + use.mask + " misses " + std::to_string(missed.size()) + " of the archive's names";
        if (!missed.empty())
            text += " that a reader would take it to match (" + Some(missed) + "): " + WayOut(use, mask, missed);
        else if (matched.empty())
            text += " (such as " + Some(names) + ")";
        if (!text.empty())
            said.push_back({&use, text});
    }
    for (const auto &[use, text] : said) {
        if (use == firstEmpty && !anyIncludeMatches)
            model.Error(use->line, text + "; Extract installs nothing");
        else
            model.Warning(use->line, text);
    }
}

} // namespace qel
