/*
 * The quotation marks of a command's line: the script's own (") that
 * do not pair, and marks of other kinds (typographic ones, apostrophes)
 * that an author meant as the script's but the installer keeps as
 * characters, splitting the text at its blanks.
 */
#include "check/checks.h"

namespace qel {

namespace {

bool IsSeparator(char c)
{
    return c == ',' || IsScriptBlank(c);
}

/* A " that is no %%" escape. */
bool IsQuote(const std::string &text, size_t p)
{
    return text[p] == '"' && !(p >= 2 && text[p - 1] == '%' && text[p - 2] == '%');
}

/* The foreign mark that begins text at p, with its length and the mark
   that would close it; empty when there is none. In code page 1252 and,
   for a script saved in UTF-8, as its bytes there. */
struct Mark {
    std::string open, close;
};
Mark ForeignMark(const std::string &text, size_t p)
{
    static const Mark marks[] = {
        {"\x93", "\x94"}, {"\x94", "\x94"}, {"\x91", "\x92"}, {"\x92", "\x92"}, {"\xAB", "\xBB"}, {"'", "'"},
        {"`", "'"}, {"\xE2\x80\x9C", "\xE2\x80\x9D"}, {"\xE2\x80\x9D", "\xE2\x80\x9D"},
        {"\xE2\x80\x98", "\xE2\x80\x99"}, {"\xE2\x80\x99", "\xE2\x80\x99"},
    };
    for (const Mark &m : marks)
        if (text.compare(p, m.open.size(), m.open) == 0)
            return m;
    return {};
}

/* A command whose words are texts to show, where any mark is the text's own. */
bool TakesText(const std::string &command)
{
    return SameNoCase(command, "SetText");
}

} // namespace

void CheckQuotes(ScriptModel &model, const ScriptLine &line)
{
    const std::string &text = line.text;
    std::string command = Token(text, 0);
    if (!IsCommandKeyword(command) || line.cut)
        return; /* an assignment, a line the installer ignores, or one cut short (said already) */
    for (size_t p = 0; p < text.size();) {
        while (p < text.size() && IsSeparator(text[p]))
            p++;
        if (p == text.size())
            break;
        size_t start = p;
        if (IsQuote(text, p)) {
            for (p++; p < text.size() && !IsQuote(text, p); p++) {
            }
            if (p == text.size()) {
                model.Error(line.number, "the quotation mark before " + Quoted(text.substr(start + 1, 20)) +
                                             " is not closed, so its text runs to the end of the line; close it "
                                             "with \" (%%\" stands for a mark inside the text)");
                return;
            }
            size_t close = p++;
            for (; p < text.size() && !IsSeparator(text[p]); p++) {
            }
            if (p > close + 1) {
                model.Error(line.number, "the installer drops " + Quoted(text.substr(close + 1, p - close - 1)) +
                                             " after the quotation mark that closes " +
                                             Quoted(text.substr(start + 1, close - start - 1)) +
                                             "; put it inside the marks, or a blank before it");
                return;
            }
            continue;
        }
        Mark mark = TakesText(command) ? Mark() : ForeignMark(text, p);
        if (!mark.open.empty()) {
            size_t close = text.find(mark.close, p + mark.open.size());
            std::string inner = close == std::string::npos ? text.substr(p + mark.open.size())
                                                           : text.substr(p + mark.open.size(),
                                                                         close - p - mark.open.size());
            model.Error(line.number, "the mark " + mark.open + " is not the script's quotation mark: the installer "
                                     "keeps it as a character (and splits the text at its blanks); write \"" +
                                         inner + "\"");
            return;
        }
        for (; p < text.size() && !IsSeparator(text[p]); p++)
            if (IsQuote(text, p)) {
                model.Error(line.number, "a quotation mark inside " + Quoted(text.substr(start, 20)) + ": only one "
                                         "that begins a word opens a text, this one is kept as a character; put a "
                                         "blank before it, or write %%\" for a mark inside a text");
                return;
            }
    }
}

} // namespace qel
