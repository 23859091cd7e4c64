/*
 * The numbers of the resource language: the constant expressions of
 * resource statements (with the system headers' names), styles, and the
 * conditions of #if and #elif.
 */
#ifndef QEL_PLATFORM_RCGEN_EXPRESSIONS_H
#define QEL_PLATFORM_RCGEN_EXPRESSIONS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tokens.h"

namespace rcgen {

// The system headers' constants by name (constants.cpp).
const std::map<std::string, int64_t> &Constants();

// An operand: a number, a constant's name, a parenthesised expression, or
// one with a sign or ~ before it.
int64_t Primary(TokenCursor &in);

// An expression of operands joined by * / + - & | (in C's order).
int64_t Number(TokenCursor &in);

// A style: bits joined by '|'; "NOT x" takes bits away from the defaults.
int64_t Style(TokenCursor &in, int64_t defaults);

// The value of a condition whose macros are replaced and whose defined()
// are numbers already: operands (!, ==, != on them) joined by && and ||,
// taken left to right, which is enough for the headers we read.
int64_t ConditionValue(const std::vector<Token> &tokens, const std::string &where);

} // namespace rcgen

#endif
