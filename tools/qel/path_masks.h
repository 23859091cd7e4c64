/*
 * The masks qel takes on its command line, for what qel a leaves out
 * (--exclude) and what qel x extracts: shell patterns (* ? [...], letter
 * case counts, as on the file system) matched against a name in every
 * folder, or, with a '/' in them, against the path as stored from the top
 * ("tree/build"). A folder that a mask matches brings everything below it.
 */
#ifndef QEL_TOOLS_PATH_MASKS_H
#define QEL_TOOLS_PATH_MASKS_H

#include <stdexcept>
#include <string>
#include <vector>

namespace qel {

/* A mask that cannot be used; what() says why. */
struct MaskError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class PathMasks {
public:
    /* Adds a mask; throws MaskError when it cannot be used. */
    void Add(const std::string &mask);
    /* Adds the masks of a file, one a line (blank lines and lines that
       begin with '#' passed over); throws MaskError. */
    void AddFromFile(const std::string &path);
    bool Empty() const { return masks.empty(); }
    /* True when a mask matches the path (UTF-8, '/' between components)
       itself; each mask that does counts as used. */
    bool Matches(const std::string &path);
    /* True when a mask matches the path or one of the folders it lies in. */
    bool MatchesOrLiesIn(const std::string &path);
    /* The masks that matched nothing, as given. */
    std::vector<std::string> Unused() const;

private:
    std::vector<std::string> given, masks;
    std::vector<bool> used;
};

} // namespace qel

#endif
