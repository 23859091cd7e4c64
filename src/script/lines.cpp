#include "script/script.h"

#include "platform/common/text_form.h"
#include "script/text.h"

/*
 * Copies the next line from scriptPos into line (LINE_SIZE bytes), leading
 * white space and blank lines passed over. Lines end at LF, CR or the NUL.
 * A longer line keeps its first 255 characters; the rest is passed over.
 * Returns LINE_READ, LINE_CUT for a longer line (the commands that must not
 * act on a cut line refuse it), or 0 at the end of the script, scriptPos
 * then unchanged.
 */
int ReadRawLine(char *line)
{
    const char *text = InstallScript;
    uint32_t pos;
    uint32_t length = 0, characters = 0;
    int read = LINE_READ;
    int utf8 = TextIsUtf8();
    if (!text)
        return 0;
    pos = scriptPos;
    while (text[pos] && IsWhiteSpace(text[pos]))
        pos++;
    if (!text[pos])
        return 0;
    while (text[pos] && text[pos] != '\n' && text[pos] != '\r') {
        /* a character's continuation bytes go with it */
        if (!utf8 || ((unsigned char)text[pos] & 0xC0) != 0x80)
            characters++;
        if (characters <= LINE_CHARACTERS && length < LINE_SIZE - 1)
            line[length++] = text[pos];
        else
            read = LINE_CUT;
        pos++;
    }
    line[length] = 0;
    scriptPos = pos;
    return read;
}

/* Like ReadRawLine, passing over comment lines (first character ";"). */
int ReadLine(char *line)
{
    while (int read = ReadRawLine(line)) {
        if (line[0] && line[0] != ';')
            return read;
    }
    return 0;
}
