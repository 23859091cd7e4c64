// The terminal renderer: the layer program's dialogs on a pseudo terminal, answered by keys,
// read back through a small model of the terminal's screens.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

// What a terminal shows, from the bytes a program writes: the text of each
// cell and whether it is underlined, on the main and the alternate screen.
class Screen {
public:
    Screen(int rows, int columns) { Resize(rows, columns); }

    void Resize(int rows, int columns)
    {
        rows_ = rows, columns_ = columns;
        main_.assign(rows, std::vector<Cell>(columns));
        alternate_.assign(rows, std::vector<Cell>(columns));
        row_ = column_ = 0;
    }

    void Feed(const std::string &bytes)
    {
        pending_ += bytes;
        size_t i = 0;
        while (i < pending_.size()) {
            size_t used = Step(i);
            if (!used)
                break; // an unfinished sequence waits for more
            i += used;
        }
        pending_.erase(0, i);
        Snapshot();
    }

    std::string Row(int r, bool alternate) const
    {
        std::string text;
        for (const Cell &c : (alternate ? alternate_ : main_)[r])
            text += c.glyph;
        return text;
    }

    std::string Text(bool alternate) const
    {
        std::string text;
        for (int r = 0; r < rows_; r++)
            text += Row(r, alternate) + "\n";
        return text;
    }

    // The row of the alternate screen that shows the text, or -1.
    int RowOf(const std::string &text) const
    {
        for (int r = 0; r < rows_; r++)
            if (Row(r, true).find(text) != std::string::npos)
                return r;
        return -1;
    }

    // Non-zero when the text's character at `offset` is underlined on the alternate screen.
    bool Underlined(const std::string &text, size_t offset) const
    {
        int r = RowOf(text);
        if (r < 0)
            return false;
        std::string row = Row(r, true);
        size_t at = row.find(text), column = 0;
        for (size_t i = 0; i < at + offset; i++) // UTF-8: count characters, not bytes
            column += (static_cast<unsigned char>(row[i]) & 0xC0) != 0x80;
        return alternate_[r][column].underline;
    }

    // The column of the last cell of row r of the alternate screen that shows glyph, or -1.
    int LastColumnOf(int r, const std::string &glyph) const
    {
        for (int column = columns_ - 1; column >= 0; column--)
            if (alternate_[r][column].glyph == glyph)
                return column;
        return -1;
    }

    // Non-zero when some complete picture of the alternate screen showed the text.
    bool Showed(const std::string &text) const
    {
        for (const std::string &s : snapshots_)
            if (s.find(text) != std::string::npos)
                return true;
        return false;
    }

    bool onAlternate = false;
    bool cursorShown = true;

private:
    struct Cell {
        std::string glyph = " ";
        bool underline = false;
    };

    std::vector<std::vector<Cell>> &Current() { return onAlternate ? alternate_ : main_; }

    void Snapshot() { snapshots_.push_back(Text(true)); }

    // An ideograph, a kana or a Hangul syllable takes two cells, as in the
    // terminals of East Asia; the second is left empty.
    static bool IsWide(const std::string &glyph)
    {
        if (glyph.size() != 3)
            return false;
        unsigned c = (static_cast<unsigned char>(glyph[0]) & 0x0f) << 12 |
                     (static_cast<unsigned char>(glyph[1]) & 0x3f) << 6 | (static_cast<unsigned char>(glyph[2]) & 0x3f);
        return (c >= 0x3040 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xff00 && c <= 0xff60);
    }

    void Put(const std::string &glyph)
    {
        int width = IsWide(glyph) ? 2 : 1;
        if (column_ + width > columns_)
            column_ = 0, NewLine();
        Cell &c = Current()[row_][column_++];
        c.glyph = glyph;
        c.underline = underline_;
        if (width == 2) {
            Cell &tail = Current()[row_][column_++];
            tail.glyph = "";
            tail.underline = underline_;
        }
    }

    void NewLine()
    {
        if (++row_ < rows_)
            return;
        row_ = rows_ - 1;
        Current().erase(Current().begin());
        Current().push_back(std::vector<Cell>(columns_));
    }

    void Clear() { Current().assign(rows_, std::vector<Cell>(columns_)); }

    // Carries out the sequence at i; the bytes it took, 0 when it is not complete yet.
    size_t Step(size_t i)
    {
        const std::string &p = pending_;
        unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == 0x1b) {
            if (i + 1 >= p.size())
                return 0;
            if (p[i + 1] != '[')
                return 2;
            size_t end = i + 2;
            while (end < p.size() && !(p[end] >= 0x40 && p[end] <= 0x7e))
                end++;
            if (end >= p.size())
                return 0;
            Control(p.substr(i + 2, end - i - 2), p[end]);
            return end - i + 1;
        }
        if (c == '\r') {
            column_ = 0;
            return 1;
        }
        if (c == '\n') {
            NewLine();
            return 1;
        }
        size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
        if (i + length > p.size())
            return 0;
        if (c >= 0x20)
            Put(p.substr(i, length));
        return length;
    }

    void Control(const std::string &parameters, char final)
    {
        if (parameters == "?1049" && (final == 'h' || final == 'l')) {
            Snapshot();
            onAlternate = final == 'h';
            if (onAlternate)
                Clear();
            return;
        }
        if (parameters == "?25") {
            if (final == 'l')
                Snapshot(); // a new picture begins: the last one is complete
            cursorShown = final == 'h';
            return;
        }
        std::vector<int> numbers;
        for (size_t at = 0; at <= parameters.size();) {
            size_t semicolon = parameters.find(';', at);
            if (semicolon == std::string::npos)
                semicolon = parameters.size();
            numbers.push_back(std::atoi(parameters.substr(at, semicolon - at).c_str()));
            at = semicolon + 1;
        }
        if (final == 'H') {
            row_ = std::max(1, numbers[0]) - 1;
            column_ = numbers.size() > 1 ? std::max(1, numbers[1]) - 1 : 0;
            row_ = std::min(row_, rows_ - 1), column_ = std::min(column_, columns_ - 1);
        } else if (final == 'J' && numbers[0] == 2) {
            Clear();
        } else if (final == 'm') {
            for (size_t k = 0; k < numbers.size(); k++) {
                if (numbers[k] == 0)
                    underline_ = false;
                else if (numbers[k] == 4)
                    underline_ = true;
                else if (numbers[k] == 24)
                    underline_ = false;
                else if (numbers[k] == 38 || numbers[k] == 48)
                    k += k + 1 < numbers.size() && numbers[k + 1] == 2 ? 4 : 2;
            }
        }
    }

    int rows_ = 0, columns_ = 0, row_ = 0, column_ = 0;
    bool underline_ = false;
    std::vector<std::vector<Cell>> main_, alternate_;
    std::vector<std::string> snapshots_;
    std::string pending_;
};

// The layer program on a pseudo terminal of its own, its output read into a screen.
class Program {
public:
    explicit Program(const char *mode, std::vector<std::pair<const char *, const char *>> environment = {},
                 int rows = 24, int columns = 80)
        : screen(rows, columns)
    {
        winsize size = {};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        child_ = forkpty(&terminal_, nullptr, nullptr, &size);
        if (child_ == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1); // a UTF-8 terminal, unless a test says otherwise
            unsetenv("LC_ALL");
            unsetenv("LC_CTYPE");
            unsetenv("COLORTERM");
            unsetenv("NO_COLOR");
            unsetenv("QEL_ANSWERS");
            for (auto &[name, value] : environment)
                setenv(name, value, 1);
            execl(LAYER_PROGRAM, "layer_program", mode, static_cast<char *>(nullptr));
            _exit(127);
        }
    }

    ~Program()
    {
        if (child_ > 0 && !ended_)
            kill(child_, SIGKILL); // a dialog still waiting for keys must not keep the test waiting
        Finish();
    }

    // Reads what the program writes until `done` holds or the program ends; false after 10 s of silence.
    template <typename Done> bool ReadUntil(Done done)
    {
        while (!done()) {
            pollfd input = {terminal_, POLLIN, 0};
            if (poll(&input, 1, 10000) <= 0)
                return false;
            char buffer[4096];
            ssize_t n = read(terminal_, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            seen.append(buffer, static_cast<size_t>(n));
            screen.Feed(std::string(buffer, static_cast<size_t>(n)));
        }
        return true;
    }

    bool ReadUntilShown(const std::string &text)
    {
        return ReadUntil([&] { return screen.onAlternate && screen.RowOf(text) >= 0; });
    }

    // Until the screen shows every one of the texts: a picture the
    // program is still sending may show only some of them.
    bool ReadUntilShownAll(const std::vector<std::string> &texts)
    {
        return ReadUntil([&] {
            for (const std::string &text : texts)
                if (!screen.onAlternate || screen.RowOf(text) < 0)
                    return false;
            return true;
        });
    }

    bool ReadUntilPrinted(const std::string &text, size_t from = 0)
    {
        return ReadUntil([&] { return seen.find(text, from) != std::string::npos; });
    }

    void Type(const std::string &keys)
    {
        ASSERT_EQ(write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    void Resize(int rows, int columns)
    {
        winsize size = {};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        screen.Resize(rows, columns);
        ioctl(terminal_, TIOCSWINSZ, &size); // the program gets SIGWINCH
    }

    // Reads to the end; the program's exit code, or -1 when it did not exit by itself.
    int Finish()
    {
        if (ended_)
            return code_;
        ReadUntil([] { return false; });
        int status = 0;
        waitpid(child_, &status, 0);
        close(terminal_);
        ended_ = true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return code_;
    }

    Screen screen;
    std::string seen;

private:
    pid_t child_ = -1;
    int terminal_ = -1;
    bool ended_ = false;
    int code_ = -1;
};

// The terminal as it was when the program ended: the shell's screen back, the cursor shown.
void ExpectTerminalGivenBack(Program &run)
{
    EXPECT_FALSE(run.screen.onAlternate);
    EXPECT_TRUE(run.screen.cursorShown);
    EXPECT_EQ(run.screen.Text(false).find("<OK>"), std::string::npos) << run.screen.Text(false);
    EXPECT_NE(run.seen.rfind("\x1b[0m\x1b[?25h\x1b[?1049l"), std::string::npos);
}

TEST(Terminal, DialogIsDrawnAndAnsweredByKeys)
{
    struct Case {
        const char *keys;
        const char *printed;
        int code;
        const char *shown; // what the screen showed on the way, if checked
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
        // a label wraps at its blanks; Tab to the notes, then arrow down scrolls them
        {"\x1b", "cancelled", 1, "wraps at its blanks"},
        {"\t\x1b[B\x1b[B\x1b", "cancelled", 1, "twelve"},
        // texts are UTF-8, as the terminal's, both ways
        {"\x1b", "cancelled", 1, "caf\xc3\xa9 label"},
        {"\xc3\xa9\r", "typed: \xc3\xa9", 0, nullptr},
        // Shift and Tab go back, round from the field to Cancel
        {"ab\x1b[Z\r", "cancelled", 1, nullptr},
        // a label set while the program is busy shows at once
        {"\r", "typed: ", 0, "busy with the second part"},
        // mnemonics: Alt and the letter anywhere, the letter alone away from a field
        {"ab\x1b" "c", "cancelled", 1, nullptr},
        {"ab\t\tc", "cancelled", 1, nullptr}, // past the notes to OK
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        Program run("keys");
        ASSERT_TRUE(run.ReadUntilShown("<OK>")) << run.seen;
        EXPECT_NE(run.screen.Row(run.screen.RowOf("Second"), true).find(" Second "), std::string::npos);
        EXPECT_TRUE(run.screen.Underlined("[Cancel]", 1)); // its mnemonic
        // OK is a dialog unit above Cancel: both go to the nearest row
        EXPECT_EQ(run.screen.RowOf("<OK>"), run.screen.RowOf("[Cancel]"));
        run.Type(c.keys);
        EXPECT_TRUE(run.ReadUntilPrinted(c.printed)) << run.seen;
        EXPECT_EQ(run.Finish(), c.code);
        if (c.shown) {
            EXPECT_TRUE(run.screen.Showed(c.shown)) << run.screen.Text(true);
        }
        ExpectTerminalGivenBack(run);
    }
}

// The dialog is framed, with a caption bar and a shadow; the focused field's selection shows.
TEST(Terminal, DialogHasAFrameAndItsFieldShowsItsSelection)
{
    Program run("keys");
    // the whole box on the screen now, its bottom corner too
    ASSERT_TRUE(run.ReadUntilShownAll({"<OK>", "\xe2\x94\x94\xe2\x94\x80"}));
    int caption = run.screen.RowOf("Second");
    std::string top = run.screen.Row(caption, true), below = run.screen.Row(caption + 1, true);
    size_t left = top.find(" Second ");
    EXPECT_EQ(below.find("\xe2\x94\x82"), left); // the frame's left side under the caption bar's start
    // its bottom corner (drawn after the buttons, maybe in a later write)
    EXPECT_TRUE(run.ReadUntil([&] { return run.screen.Text(true).find("\xe2\x94\x94\xe2\x94\x80") != std::string::npos; }))
        << run.screen.Text(true);
    run.Type("ab\x1b[Z\x1b[Z\x1b[Z\x1b[Z"); // back round to the field: Shift+Tab into it selects its text
    ASSERT_TRUE(run.ReadUntil([&] { return run.seen.find("ab") != std::string::npos; }));
    run.Type("\x1b");
    run.Finish();
    // the selection is drawn in the highlight colours: white on dark blue (256 colours: 18)
    EXPECT_TRUE(std::regex_search(run.seen, std::regex("\x1b\\[0;38;5;231;48;5;18ma")));
}

// Characters that take two cells are drawn in two, so the frame stays
// straight around them, cut where two cells no longer fit, and typed and
// taken back a character at a time; outside a UTF-8 locale the frames and
// marks are ASCII.
TEST(Terminal, WideCharactersKeepTheFrameStraightAndAsciiFramesOutsideUtf8)
{
    const std::string vertical = "\xe2\x94\x82";
    {
        Program run("wide");
        ASSERT_TRUE(run.ReadUntilShownAll({"<OK>", "label", "\xe2\x94\x94\xe2\x94\x80"})) << run.screen.Text(true);
        int first = run.screen.RowOf("Second") + 1, last = run.screen.RowOf("\xe2\x94\x94\xe2\x94\x80") - 1;
        ASSERT_GT(last, first) << run.screen.Text(true);
        int right = run.screen.LastColumnOf(first, vertical);
        for (int r = first; r <= last; r++)
            EXPECT_EQ(run.screen.LastColumnOf(r, vertical), right) << r << "\n" << run.screen.Text(true);
        EXPECT_NE(run.screen.RowOf("a \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e label"), -1) << run.screen.Text(true);
        run.Type("\xe5\xa4\xa7\xe9\x98\xaa\x7f\r"); // two characters over the selection, then Backspace
        EXPECT_TRUE(run.ReadUntilPrinted("typed: \xe5\xa4\xa7")) << run.seen;
        EXPECT_EQ(run.Finish(), 0);
    }
    {
        Program run("wide", {{"LANG", "C"}});
        ASSERT_TRUE(run.ReadUntilShownAll({"<OK>", "label", "+---"})) << run.screen.Text(true);
        std::string text = run.screen.Text(true);
        EXPECT_EQ(text.find("\xe2\x94"), std::string::npos) << text; // no box-drawing character
        int caption = run.screen.RowOf("Second");
        EXPECT_NE(run.screen.Row(caption + 1, true).find('|'), std::string::npos) << text;
        EXPECT_NE(text.find("+---"), std::string::npos) << text;
        EXPECT_NE(run.screen.Row(caption, true).find(" x"), std::string::npos) << text; // the close box
        EXPECT_NE(run.screen.RowOf("a \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e label"), -1) << text; // texts stay
        run.Type("\x1b");
        EXPECT_EQ(run.Finish(), 1);
    }
}

// A text longer than its field shows a scroll bar in its last column, its thumb where the view is.
TEST(Terminal, LongTextShowsWhereItsViewIs)
{
    const std::string thumb = "\xe2\x96\x88", track = "\xe2\x96\x91";
    Program run("keys");
    ASSERT_TRUE(run.ReadUntilShown("<OK>"));
    int first = run.screen.RowOf("one two three");
    ASSERT_GE(first, 0);
    std::string top = run.screen.Row(first, true), below = run.screen.Row(first + 1, true);
    EXPECT_NE(top.find("six  " + thumb), std::string::npos) << top;
    EXPECT_NE(below.find("eleven  " + track), std::string::npos) << below;
    run.Type("\t\x1b[B"); // to the notes, one line down
    ASSERT_TRUE(run.ReadUntil([&] { return run.screen.Row(first + 1, true).find("twelve") != std::string::npos; }));
    EXPECT_NE(run.screen.Row(first, true).find(track), std::string::npos);
    EXPECT_NE(run.screen.Row(first + 1, true).find(thumb), std::string::npos);
    run.Type("\x1b");
    EXPECT_EQ(run.Finish(), 1);
}

// A progress bar: its filled part in proportion, the percentage in its middle.
TEST(Terminal, ProgressBarShowsItsPercentage)
{
    Program run("bar");
    ASSERT_TRUE(run.ReadUntilShown("40%"));
    run.Type("\x1b");
    EXPECT_EQ(run.Finish(), 1);
    // 36 cells, 14 of them (40%) filled in the highlight colour, the label in the middle
    EXPECT_TRUE(std::regex_search(run.seen, std::regex("\x1b\\[0;38;5;231;48;5;18m {14}\x1b\\[0;38;5;16;48;5;231m  40% {17}")))
        << run.seen;
}

TEST(Terminal, ColoursFollowWhatTheTerminalOffers)
{
    struct Case {
        const char *term, *colourTerm, *noColour;
        const char *present, *absent; // patterns of the output
    };
    const Case cases[] = {
        {"xterm-256color", "truecolor", "", "38;2;255;255;255;48;2;0;0;128", nullptr}, // white on dark blue
        {"xterm", "24bit", "", "48;2;", nullptr},
        {"xterm-256color", "", "", "38;5;231;48;5;18", "[34]8;2;"},
        {"xterm", "", "", "\x1b\\[0;1;97;44m", "[34]8;[25];"}, // white on blue
        // none: no colour at all, the caption bar in inverse instead
        {"xterm-256color", "truecolor", "1", "\x1b\\[0;1;7m Second", "\x1b\\[[0-9;]*;(3|4|9|10)[0-9][;m]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.colourTerm + " " + c.noColour);
        Program run("keys", {{"TERM", c.term}, {"COLORTERM", c.colourTerm}, {"NO_COLOR", c.noColour}});
        ASSERT_TRUE(run.ReadUntilShown("<OK>"));
        run.Type("\x1b");
        EXPECT_EQ(run.Finish(), 1);
        EXPECT_TRUE(std::regex_search(run.seen, std::regex(c.present))) << run.seen;
        if (c.absent) {
            EXPECT_FALSE(std::regex_search(run.seen, std::regex(c.absent))) << run.seen;
        }
    }
}

// Too small a terminal: a line asks for a bigger one, keys wait; grown, the dialog is back.
TEST(Terminal, TooSmallATerminalAsksForMoreAndTheDialogComesBackWhenItGrows)
{
    Program run("keys");
    ASSERT_TRUE(run.ReadUntilShown("<OK>"));
    run.Resize(10, 30);
    ASSERT_TRUE(run.ReadUntil([&] { return run.screen.Text(true).find("make the terminal") != std::string::npos; }))
        << run.screen.Text(true);
    EXPECT_NE(run.screen.Text(true).find("37 columns"), std::string::npos) << run.screen.Text(true);
    run.Type("zz");
    usleep(200 * 1000);
    run.Resize(24, 80);
    ASSERT_TRUE(run.ReadUntilShown("<OK>"));
    EXPECT_EQ(run.screen.Text(true).find("make the terminal"), std::string::npos);
    run.Type("ab\r");
    EXPECT_TRUE(run.ReadUntilPrinted("typed: ab\r")) << run.seen; // what was typed while too small was dropped
    EXPECT_EQ(run.Finish(), 0);
    ExpectTerminalGivenBack(run);
}

// A change of size while the dialog is being drawn is not lost: it is drawn again at the new size.
// Resizing as the first output arrives meets the drawing within a few tries.
TEST(Terminal, AResizeWhileDrawingIsNotLost)
{
    for (int attempt = 0; attempt < 40; attempt++) {
        SCOPED_TRACE(attempt);
        Program run("keys");
        ASSERT_TRUE(run.ReadUntil([&] { return run.seen.find("\x1b[?1049h") != std::string::npos; }));
        run.Resize(10, 30);
        ASSERT_TRUE(run.ReadUntil([&] { return run.screen.Text(true).find("make the terminal") != std::string::npos; }))
            << run.screen.Text(true);
        run.Type("\x1b");
    }
}

// Ctrl+Z gives the terminal back (a stop that a shell would carry out) and takes it again after.
TEST(Terminal, SuspendGivesTheTerminalBackAndResumeRedraws)
{
    Program run("keys");
    ASSERT_TRUE(run.ReadUntilShown("<OK>"));
    size_t before = run.seen.size();
    run.Type("\x1a");
    // the pseudo terminal's program group has no shell to stop it: it goes on at once
    ASSERT_TRUE(run.ReadUntil([&] {
        size_t left = run.seen.find("\x1b[?1049l", before);
        return left != std::string::npos && run.seen.find("<OK>", left) != std::string::npos;
    })) << run.seen.substr(before);
    EXPECT_NE(run.seen.find("\x1b[?1049h", run.seen.find("\x1b[?1049l", before)), std::string::npos);
    EXPECT_TRUE(run.screen.onAlternate);
    run.Type("ok\r");
    EXPECT_TRUE(run.ReadUntilPrinted("typed: ok"));
    EXPECT_EQ(run.Finish(), 0);
    ExpectTerminalGivenBack(run);
}

// A dialog opened over another covers it: nothing of the first shows inside the second.
TEST(Terminal, NestedDialogCoversItsParent)
{
    Program run("nested");
    ASSERT_TRUE(run.ReadUntilShown("<OK>"));
    std::string text = run.screen.Text(true);
    EXPECT_NE(run.screen.RowOf(" First "), -1) << text; // the first's caption bar stays above
    EXPECT_GT(run.screen.RowOf(" Second "), run.screen.RowOf(" First "));
    for (const char *hidden : {"first dialog", "Agree", "Maybe", "Choices"})
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << "\n" << text;
    run.Type("\x1b");
    EXPECT_EQ(run.Finish(), 1);
    ExpectTerminalGivenBack(run);
}

} // namespace
