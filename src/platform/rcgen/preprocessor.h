/*
 * The preprocessor: a file's tokens with #include followed, #define'd
 * object-like macros replaced, and the lines that #if, #ifdef, #ifndef,
 * #elif and #else leave out dropped.
 */
#ifndef QEL_PLATFORM_RCGEN_PREPROCESSOR_H
#define QEL_PLATFORM_RCGEN_PREPROCESSOR_H

#include <string>
#include <vector>

#include "tokens.h"

namespace rcgen {

// Appends the tokens of the file at path to out. Each input file starts
// with no macros: call ForgetMacros() before the next.
void Preprocess(const std::string &path, std::vector<Token> &out, int depth = 0);

void ForgetMacros();

} // namespace rcgen

#endif
