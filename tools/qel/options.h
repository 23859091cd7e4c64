/*
 * Command-line options as users know them from other tools (the C
 * library's getopt_long): -oDIR, -o DIR, --output=DIR, --output DIR,
 * bundled short options (-m5s: a level takes one digit), long options
 * abbreviated while unambiguous, options and operands in any order, "--"
 * ends the options. Each command lists its options in a table; a new
 * option is one more row.
 */
#ifndef QEL_TOOLS_OPTIONS_H
#define QEL_TOOLS_OPTIONS_H

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel {

/* A wrong command line; what() says what is wrong (the caller adds where
   the help is). */
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Option {
    const char *longName;  /* without "--"; null when there is none */
    char shortName;        /* 0 when there is none */
    const char *valueName; /* what the value is, for messages (FILE, DIR); null: it takes none */
    std::function<void(const std::string &value)> take; /* may throw UsageError */
    bool oneCharacter = false; /* in a bundle, the value is the one character after the letter */
};

enum class Parsed { RUN, HELP };

/*
 * Takes the options of args, calling each one's take in order, and leaves
 * the other arguments in operands. -h and --help give HELP. Throws
 * UsageError for an unknown option or a missing value, naming it.
 */
Parsed ParseOptions(const std::vector<std::string> &args, const std::vector<Option> &options,
                    std::vector<std::string> &operands);

/* "qel x: TEXT (see qel x --help)" on stderr. */
void ComplainOfUsage(const std::string &command, const std::string &text);

} // namespace qel

#endif
