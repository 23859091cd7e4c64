/*
 * Takes a script apart in three steps: SignificantLines gives the numbered lines, Token picks a
 * word out of one line, and ScriptNumber and HasNumber read a word as a number. No state is kept
 * between calls, so each Token call scans its line from the start.
 */
#include "script_lines.h"

#include "platform/common/text_form.h"
#include "script/script.h"

namespace qel {

bool IsScriptBlank(char c)
{
    // 9 to 13 take in LF and CR, which lets SignificantLines pass blank lines and indentation in
    // one loop.
    return c == ' ' || (c >= 9 && c <= 13);
}

static bool IsSeparator(char c)
{
    return c == ',' || IsScriptBlank(c);
}

std::vector<ScriptLine> SignificantLines(const std::string &script)
{
    std::string text = script.substr(0, script.find('\0'));
    std::vector<ScriptLine> lines;
    int number = 1;
    size_t pos = 0;
    for (;;) {
        for (; pos < text.size() && IsScriptBlank(text[pos]); pos++)
            if (text[pos] == '\n' || (text[pos] == '\r' && (pos + 1 == text.size() || text[pos + 1] != '\n')))
                number++;
        if (pos == text.size())
            return lines;
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        ScriptLine line{number, text.substr(pos, end - pos), false};
        /* the installer keeps 255 characters, whatever their bytes in UTF-8 */
        size_t keep = TextPrefixBytes(line.text.c_str(), LINE_CHARACTERS);
        if (keep < line.text.size()) {
            line.text.resize(keep);
            line.cut = true;
        }
        if (line.text[0] != ';')
            lines.push_back(line);
        // Stops at the line end, not past it, so that the loop above counts it.
        pos = end;
    }
}

/* The closing quotation mark of a quoted part beginning at start (a %%"
   escape does not close it), or the end of the line. */
static size_t QuotedEnd(const std::string &line, size_t start)
{
    size_t p = start;
    // In "a%%"b" the mark after %% is passed over and the one after b closes. Both percent signs
    // must lie inside the quoted part.
    while (p < line.size() && !(line[p] == '"' && !(p - start >= 2 && line[p - 1] == '%' && line[p - 2] == '%')))
        p++;
    return p;
}

std::string Token(const std::string &line, int n)
{
    size_t p = 0;
    auto passSeparators = [&] {
        while (p < line.size() && IsSeparator(line[p]))
            p++;
    };
    passSeparators();
    for (; n > 0 && p < line.size(); n--) {
        if (line[p] == '"') {
            p = QuotedEnd(line, p + 1);
            if (p < line.size())
                p++;
        }
        // Text stuck to a closing mark is skipped with its token: in "a"b c, token 1 is c.
        while (p < line.size() && !IsSeparator(line[p]))
            p++;
        passSeparators();
    }
    if (p < line.size() && line[p] == '"')
        return line.substr(p + 1, QuotedEnd(line, p + 1) - p - 1);
    size_t end = p;
    while (end < line.size() && !IsSeparator(line[end]))
        end++;
    return line.substr(p, end - p);
}

/* Where the digits of a number begin, past blanks and a sign. */
static size_t DigitsStart(const std::string &text)
{
    size_t p = 0;
    while (p < text.size() && IsScriptBlank(text[p]))
        p++;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        p++;
    return p;
}

int32_t ScriptNumber(const std::string &text)
{
    size_t p = DigitsStart(text);
    bool negative = p > 0 && text[p - 1] == '-';
    // Unsigned, so too many digits wrap around instead of overflowing: 4294967295 gives -1.
    uint32_t value = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; p++)
        value = value * 10 + uint32_t(text[p] - '0');
    return int32_t(negative ? 0u - value : value);
}

bool HasNumber(const std::string &text)
{
    size_t p = DigitsStart(text);
    return p < text.size() && text[p] >= '0' && text[p] <= '9';
}

} // namespace qel
