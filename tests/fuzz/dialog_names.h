/* The dialogs an answers file names, for the targets that carry one out. */
#ifndef QEL_TESTS_FUZZ_DIALOG_NAMES_H
#define QEL_TESTS_FUZZ_DIALOG_NAMES_H

#include <string>
#include <vector>

namespace fuzz {

/* The names of its "dialog NAME" lines, in order (at most 8, each cut at
   64 characters); "Destination" when there are none. */
std::vector<std::string> NamedDialogs(const std::string &text);

} // namespace fuzz

#endif
