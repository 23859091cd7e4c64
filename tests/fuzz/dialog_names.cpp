/*
 * Splits an answers text into lines and collects what follows a leading "dialog " keyword.
 */
#include "fuzz/dialog_names.h"

namespace fuzz {

std::vector<std::string> NamedDialogs(const std::string &text)
{
    std::vector<std::string> names;
    size_t at = 0;
    while (at < text.size() && names.size() < 8) {
        size_t end = text.find_first_of("\r\n", at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // CRLF ends two lines; the second is empty and skipped below.
        at = end == std::string::npos ? text.size() : end + 1;
        size_t start = line.find_first_not_of(" \t");
        // A match keeps start + 7 within the line, so substr cannot throw; "dialog " alone gives
        // an empty name.
        if (start != std::string::npos && line.compare(start, 7, "dialog ") == 0)
            names.push_back(line.substr(start + 7, 64));
    }
    if (names.empty())
        names.push_back("Destination");
    return names;
}

} // namespace fuzz
