#include "password_input.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

#include "pack/entry_cipher.h"
#include "progress.h"

namespace qel {

/* Longer lines than this are not passwords anyone typed; reserving it up
   front keeps the string from leaving unwiped copies as it grows. */
constexpr size_t LineReserve = 512;

void WipeString(std::string &text)
{
    volatile char *p = text.empty() ? nullptr : &text[0];
    for (size_t i = 0; i < text.size(); i++)
        p[i] = 0;
    text.clear();
}

/* Reads one line into line (at most LineReserve - 1 bytes kept, a CR before
   the line feed dropped); true when the input had ended, nothing read. */
static bool ReadLine(std::FILE *in, std::string &line)
{
    line.reserve(LineReserve);
    int c;
    while ((c = std::fgetc(in)) != EOF && c != '\n')
        if (line.size() < LineReserve - 1)
            line += (char)c;
    bool nothing = c == EOF && line.empty();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return nothing;
}

/* The same from a descriptor, a byte at a time with read(2): a typed
   password then never sits in a stream buffer, where it would outlive its
   wiped copies. */
static bool ReadLineUnbuffered(int fd, std::string &line)
{
    line.reserve(LineReserve);
    char c = 0;
    ssize_t got;
    bool any = false;
    while ((got = read(fd, &c, 1)) == 1) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() < LineReserve - 1)
            line += c;
    }
    volatile char *wipe = &c;
    *wipe = 0;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return !any;
}

bool CanAskOnTerminal()
{
    return isatty(fileno(stdin)) && isatty(fileno(stderr));
}

/* Shows the prompt and reads one line from the terminal with echo switched
   off, restoring it after; nothing at the end of input. Echo goes off before
   the prompt appears, so nothing typed after the prompt is echoed, and the
   mode changes keep what was typed ahead (a flush would swallow a quickly
   typed answer and leave the tool waiting). */
static std::optional<std::string> ReadHidden(const char *prompt)
{
    TerminalUse hold(true);
    termios saved;
    bool restore = tcgetattr(fileno(stdin), &saved) == 0;
    if (restore) {
        termios quiet = saved;
        quiet.c_lflag &= ~(tcflag_t)ECHO;
        quiet.c_lflag |= ECHONL;
        tcsetattr(fileno(stdin), TCSANOW, &quiet);
    }
    std::fprintf(stderr, "%s", prompt);
    std::fflush(stderr);
    std::string line;
    bool nothing = ReadLineUnbuffered(fileno(stdin), line);
    if (restore)
        tcsetattr(fileno(stdin), TCSANOW, &saved);
    if (nothing)
        return std::nullopt;
    return line;
}

std::optional<std::string> AskPassword(const std::string &prompt, bool confirm)
{
    if (!CanAskOnTerminal())
        return std::nullopt;
    for (;;) {
        auto first = ReadHidden(prompt.c_str());
        if (!first || !confirm)
            return first;
        auto second = ReadHidden("Type it again to confirm: ");
        if (!second) {
            WipeString(*first);
            return std::nullopt;
        }
        bool same = *first == *second;
        WipeString(*second);
        if (same)
            return first;
        WipeString(*first);
        std::fprintf(stderr, "The two passwords differ; please type them again.\n");
    }
}

std::string ReadPasswordFile(const std::string &path)
{
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (!in)
        throw std::runtime_error("cannot read the password file \"" + path + "\": " + std::strerror(errno));
    std::string line;
    ReadLine(in, line);
    std::fclose(in);
    return line;
}

void CheckPassword(const std::string &password)
{
    if (password.empty())
        throw std::runtime_error("the password is empty");
    if (password.size() > MaxPasswordLength)
        throw std::runtime_error("the password is longer than 127 bytes");
}

const char passwordOptionsHelp[] =
    "  -p, --ask-password     ask on the terminal, without echo\n"
    "  --password-file FILE   the first line of FILE\n"
    "  --password=PASSWORD    on the command line (other users can see it)\n";

std::vector<Option> PasswordOptions(PasswordSource &source)
{
    auto set = [&source](PasswordSource::Kind kind, const std::string &value) {
        if (source.kind != PasswordSource::NONE)
            throw UsageError("give the password only once");
        source.kind = kind;
        source.value = value;
    };
    return {
        {"ask-password", 'p', nullptr, [set](const std::string &) { set(PasswordSource::ASK, ""); }},
        {"password-file", 0, "a FILE", [set](const std::string &file) { set(PasswordSource::FILE, file); }},
        {"password", 0, "the PASSWORD", [set](const std::string &given) { set(PasswordSource::GIVEN, given); }},
    };
}

std::string ObtainPassword(PasswordSource &source, bool confirm)
{
    std::string password;
    password.reserve(LineReserve); /* on the heap, so a move leaves no copy behind */
    switch (source.kind) {
    case PasswordSource::NONE:
        return password;
    case PasswordSource::ASK: {
        if (!CanAskOnTerminal())
            throw std::runtime_error("-p asks on a terminal, and there is none; use --password-file FILE");
        auto typed = AskPassword("Password: ", confirm);
        if (!typed)
            throw std::runtime_error("no password was typed");
        password = std::move(*typed);
        break;
    }
    case PasswordSource::FILE:
        password = ReadPasswordFile(source.value);
        break;
    case PasswordSource::GIVEN:
        std::fprintf(stderr, "qel: warning: a password on the command line can be seen by other users "
                             "of this computer; prefer -p or --password-file\n");
        password = source.value;
        WipeString(source.value);
        break;
    }
    try {
        CheckPassword(password);
    } catch (...) {
        WipeString(password);
        throw;
    }
    return password;
}

} // namespace qel
