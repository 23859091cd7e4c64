/*
 * Decodes a script's bytes and finds the characters in them that cannot be shown. ScriptText and
 * UnshownCharacters each take the raw bytes and make the same cut at a NUL and the same code page
 * test, so they must change together. UnshownName words one finding; Visible is separate and works
 * on text already in UTF-8.
 */
#include "script_text.h"

#include <cstdio>
#include <cstring>

#include "platform/common/text_form.h"
#include "platform/linux/codepages.h"
#include "platform/platform.h"

namespace qel {

std::string ScriptText(const std::string &bytes)
{
    std::string text = bytes.substr(0, std::strlen(bytes.c_str()));
    size_t skip;
    int codePage = TextCodePage(text.data(), text.size(), &skip);
    text.erase(0, skip);
    if (codePage == CP_UTF8)
        return text;
    // A code page 1252 character takes at most three bytes in UTF-8, as the euro sign does (0x80
    // becomes E2 82 AC); the extra byte is for the closing NUL.
    std::vector<char> out(3 * text.size() + 1);
    ConvertToUtf8(1252, text.data(), int(text.size()), out.data(), int(out.size()));
    return out.data();
}

static bool Unshown(uint32_t u)
{
    return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || (u >= 0x7F && u < 0xA0) || u == 0xFFFE || u == 0xFFFF;
}

std::vector<UnshownCharacter> UnshownCharacters(const std::string &bytes)
{
    std::string text = bytes.substr(0, std::strlen(bytes.c_str()));
    size_t skip;
    bool utf8 = TextCodePage(text.data(), text.size(), &skip) == CP_UTF8;
    std::vector<UnshownCharacter> found;
    int line = 1, column = 1;
    for (const char *p = text.c_str() + skip; *p;) {
        const char *start = p;
        uint32_t u = utf8 ? NextUtf8(&p) : Cp1252ToUnicode((unsigned char)*p++);
        // U+FFFD may stand for bytes that failed to decode or be written in the script itself, so
        // the bytes just read are tested again.
        bool broken = utf8 && u == 0xFFFD && !IsUtf8(start, size_t(p - start));
        if (u == '\n' || (u == '\r' && *p != '\n')) {
            line++, column = 1;
            continue;
        }
        if (broken || Unshown(u))
            found.push_back({line, column, broken ? 0 : u});
        // The CR of a CR LF takes no column; a lone CR has already ended the line above.
        column += u != '\r';
    }
    return found;
}

std::string UnshownName(const UnshownCharacter &c)
{
    if (!c.code)
        return "a byte that is no UTF-8";
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(c.code));
    return std::string(code) + (c.code >= 0xFFFE ? ", which is no character" : ", a control character");
}

/* The characters that take no visible place of their own. */
static bool Invisible(uint32_t u)
{
    return u == 0xA0 || u == 0xAD || u == 0x34F || (u >= 0x200B && u <= 0x200F) || (u >= 0x2028 && u <= 0x202F) ||
           (u >= 0x2060 && u <= 0x2064) || u == 0x3000 || u == 0xFEFF || (u >= 0xFE00 && u <= 0xFE0F);
}

std::string Visible(const std::string &text)
{
    std::string out;
    for (const char *p = text.c_str(); *p;) {
        const char *start = p;
        uint32_t u = NextUtf8(&p);
        // "a", U+200B, "b" comes out as a<U+200B>b; other characters keep their own bytes.
        if (!Invisible(u)) {
            out.append(start, size_t(p - start));
            continue;
        }
        char code[16];
        std::snprintf(code, sizeof code, "<U+%04X>", unsigned(u));
        out += code;
    }
    return out;
}

} // namespace qel
