#include "files.h"

#include <fstream>
#include <sstream>

#include "tokens.h"

namespace rcgen {

std::vector<std::string> includeDirs;
std::set<std::string> dependencies;

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    dependencies.insert(path);
    return text.str();
}

static std::string Folder(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string Locate(const std::string &name, const std::string &from)
{
    if (!name.empty() && name[0] == '/')
        return name;
    std::vector<std::string> dirs = {Folder(from)};
    dirs.insert(dirs.end(), includeDirs.begin(), includeDirs.end());
    for (const std::string &dir : dirs) {
        std::string candidate = dir + "/" + name;
        if (std::ifstream(candidate))
            return candidate;
    }
    throw Failure(from + ": cannot find " + name);
}

} // namespace rcgen
