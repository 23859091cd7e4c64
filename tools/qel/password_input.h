/*
 * How the qel tool gets a password: asked on the terminal without echo (-p),
 * read from a file (--password-file FILE), or given on the command line
 * (--password=PASSWORD, with a warning that other users can see it). Every copy is
 * wiped with WipeString once it is no longer needed.
 */
#ifndef QEL_TOOLS_PASSWORD_INPUT_H
#define QEL_TOOLS_PASSWORD_INPUT_H

#include <optional>
#include <string>
#include <vector>

#include "options.h"

namespace qel {

/* True when standard input and standard error are a terminal we can ask on. */
bool CanAskOnTerminal();

/*
 * Asks on the terminal without echo; with confirm, asks twice and repeats
 * until both answers agree. Nothing when there is no terminal or the user
 * ends the input.
 */
std::optional<std::string> AskPassword(const std::string &prompt, bool confirm);

/* The first line of a file, without its line end. Throws std::runtime_error. */
std::string ReadPasswordFile(const std::string &path);

/* Throws std::runtime_error when the password is empty or longer than 127 bytes. */
void CheckPassword(const std::string &password);

/* Overwrites the characters of text with zeros and empties it. */
void WipeString(std::string &text);

/* Where a command's password comes from. */
struct PasswordSource {
    enum Kind { NONE, ASK, FILE, GIVEN } kind = NONE;
    std::string value; /* the file name, or the password itself for GIVEN */
    ~PasswordSource() { WipeString(value); }
};

/*
 * The options that name a password: -p (--ask-password) asks for it,
 * --password-file FILE reads it, --password=PASSWORD takes it as given.
 * Naming it twice is a UsageError.
 */
std::vector<Option> PasswordOptions(PasswordSource &source);

/* The lines of a command's help that describe them. */
extern const char passwordOptionsHelp[];

/*
 * The password the source names: asked (twice with confirm), read or taken
 * as given (with a warning on stderr). Empty for NONE. Throws
 * std::runtime_error when it cannot be had or is not usable.
 */
std::string ObtainPassword(PasswordSource &source, bool confirm);

} // namespace qel

#endif
