/*
 * How the qel tool gets a password: asked on the terminal without echo (-p),
 * read from a file (--password-file FILE), or given on the command line
 * (-pPASSWORD, with a warning that other users can see it). Every copy is
 * wiped with WipeString once it is no longer needed.
 */
#ifndef QEL_TOOLS_PASSWORD_INPUT_H
#define QEL_TOOLS_PASSWORD_INPUT_H

#include <optional>
#include <string>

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
 * Takes -p, -pPASSWORD and --password-file FILE (at args[i], the file name
 * at args[i + 1], i advanced past it). Returns false when args[i] is none of
 * them; throws std::runtime_error when the option is given twice or
 * incomplete.
 */
bool ParsePasswordOption(const std::string &arg, const std::string *next, size_t &i, PasswordSource &source);

/*
 * The password the source names: asked (twice with confirm), read or taken
 * as given (with a warning on stderr). Empty for NONE. Throws
 * std::runtime_error when it cannot be had or is not usable.
 */
std::string ObtainPassword(PasswordSource &source, bool confirm);

} // namespace qel

#endif
