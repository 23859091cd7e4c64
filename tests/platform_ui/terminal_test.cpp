// The terminal renderer: the layer program's dialog on a pseudo terminal, answered by keys.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>

namespace {

// Reads what the program writes until `until` appears or the program ends.
bool ReadUntil(int terminal, std::string &seen, const std::string &until)
{
    while (until.empty() || seen.find(until) == std::string::npos) {
        pollfd input = {terminal, POLLIN, 0};
        if (poll(&input, 1, 10000) <= 0)
            return false;
        char buffer[4096];
        ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            return until.empty();
        seen.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// The row of the last cursor move before the first place where text shows, or -1.
int RowBefore(const std::string &seen, const std::string &text)
{
    size_t at = seen.find(text);
    if (at == std::string::npos)
        return -1;
    std::string before = seen.substr(0, at);
    std::regex move("\x1b\\[(\\d+);(\\d+)H");
    int row = -1;
    for (std::sregex_iterator m(before.begin(), before.end(), move), end; m != end; ++m)
        row = std::stoi((*m)[1]);
    return row;
}

TEST(Terminal, DialogIsDrawnAndAnsweredByKeys)
{
    struct Case {
        const char *keys;
        const char *printed;
        int code;
        const char *drawn; // what the field shows at the end, if checked
    };
    const Case cases[] = {
        {"Jan\x7f" "e\r", "typed: Jae", 0, nullptr},
        {"\tx\r", "typed: ", 0, nullptr}, // Tab moves the focus to OK first; the x is not typed anywhere
        {"ab\x1b", "cancelled", 1, nullptr},
        {"R&D\r", "typed: R&D", 0, "R&D   "}, // a field shows an ampersand as it is
        // keys after an escape sequence in the same burst are kept; in a field
        // the arrows, Home and Delete edit
        {"ac\x1b[Db\x1b[H\x1b[3~\x1b[Cx\r", "typed: bxc", 0, nullptr},
        {"\x1b[Cx\r", "typed: x", 0, nullptr}, // arrow right in a field does not move the focus
        // a label wraps at its blanks; Tab to the one-row notes, then arrow down scrolls them
        {"\x1b", "cancelled", 1, "wraps at its blanks"},
        // texts are code page 1252 and the terminal UTF-8, both ways
        {"\x1b", "cancelled", 1, "caf\xc3\xa9 label"},
        {"\xc3\xa9\r", "typed: \xe9", 0, nullptr},
        // Shift and Tab go back, round from the field to Cancel
        {"ab\x1b[Z\r", "cancelled", 1, nullptr},
        // a label set while the program is busy shows at once
        {"\r", "typed: ", 0, "busy with the second part"},
        {"\t\x1b[B\x1b[B\x1b", "cancelled", 1, "twelve"},
        // mnemonics: Alt and the letter anywhere, the letter alone away from a field
        {"ab\x1b" "c", "cancelled", 1, nullptr},
        {"ab\t\tc", "cancelled", 1, nullptr}, // past the notes to OK
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        winsize size = {};
        size.ws_row = 24;
        size.ws_col = 80;
        int terminal = -1;
        pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("TERM", "xterm-256color", 1);
            unsetenv("QEL_ANSWERS");
            execl(LAYER_PROGRAM, "layer_program", "keys", static_cast<char *>(nullptr));
            _exit(127);
        }
        std::string seen;
        bool answered = false;
        if (ReadUntil(terminal, seen, "<OK>")) {
            EXPECT_NE(seen.find(" Second "), std::string::npos); // the title bar
            EXPECT_NE(seen.find("[\x1b[4mC\x1b[24mancel]"), std::string::npos); // its mnemonic underlined
            // OK is a dialog unit above Cancel: both go to the nearest row
            EXPECT_EQ(RowBefore(seen, "<OK>"), RowBefore(seen, "[\x1b[4mC"));
            EXPECT_EQ(write(terminal, c.keys, strlen(c.keys)), static_cast<ssize_t>(strlen(c.keys)));
            answered = ReadUntil(terminal, seen, c.printed);
        }
        EXPECT_TRUE(answered) << seen;
        if (!answered)
            kill(child, SIGKILL); // a dialog still waiting for keys must not keep the test waiting
        if (c.drawn) {
            EXPECT_NE(seen.find(c.drawn), std::string::npos) << seen;
        }
        ReadUntil(terminal, seen, "");
        int status = 0;
        waitpid(child, &status, 0);
        close(terminal);
        if (!answered)
            continue;
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.code);
        EXPECT_NE(seen.rfind("\x1b[0m\x1b[?25h"), std::string::npos); // colours reset, cursor shown
    }
}

} // namespace
