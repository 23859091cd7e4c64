/* The install record's lines: their shapes, escapes and check. */
#include "record/record_format.h"

#include <string.h>

#include "integrity/crc.h"

// The rows stand in the order of enum RecordKind, because RecordKindOf returns a row's index as
// the kind. No row may have more than RECORD_FIELDS_MAX fields, the size of the array LineHolds
// passes on. For "file" (5, 2, 4) the word and path name the thing, size and CRC-32 come from a
// later line, and field 4, there before, stays as first recorded.
const RecordShape recordShapes[RECORD_KINDS] = {
    {"product", 6, 1, 6},
    {"uninstaller", 2, 1, 2},
    {"folder", 2, 2, 2},
    {"file", 5, 2, 4},
    {"group", 3, 2, 2},
    {"item", 3, 3, 3},
    {"value", 6, 2, 3},
    {"menu", 2, 2, 2},
    {"link", 2, 2, 2},
};

static const char hexDigits[] = "0123456789ABCDEF";

int EscapeRecordField(const char *text, char *out, size_t size)
{
    size_t used = 0;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        int escaped = *p < 0x20 || *p == 0x7F || *p == '%';
        // The >= keeps a byte for the NUL: '%' becomes "%25" and needs size 4, since with size 3
        // the test 0 + 3 >= 3 already refuses it.
        if (used + (escaped ? 3 : 1) >= size)
            return -1;
        if (escaped) {
            out[used++] = '%';
            out[used++] = hexDigits[*p >> 4];
            out[used++] = hexDigits[*p & 15];
        } else {
            out[used++] = (char)*p;
        }
    }
    out[used] = 0;
    return (int)used;
}

static int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

/* Undoes the escapes of a field in place; 0 when one is malformed or
   stands for a NUL. */
static int Unescape(char *field)
{
    // Working in place is possible because three characters shrink to one, so out never overtakes
    // p.
    char *out = field;
    for (char *p = field; *p; p++) {
        if (*p != '%') {
            *out++ = *p;
            continue;
        }
        int high = HexDigit(p[1]);
        // The second digit is read only after a valid first one, so a '%' at the very end is not
        // followed past the NUL.
        int low = high < 0 ? -1 : HexDigit(p[2]);
        if (low < 0 || (high == 0 && low == 0))
            return 0;
        *out++ = (char)(high * 16 + low);
        p += 2;
    }
    *out = 0;
    return 1;
}

int RecordKindOf(const char *line, size_t length)
{
    const char *tab = (const char *)memchr(line, '\t', length);
    size_t word = tab ? (size_t)(tab - line) : length;
    // Lengths are compared before bytes, so "files" or "fil" does not pass for "file" and memcmp
    // stays within the line.
    for (int kind = 0; kind < RECORD_KINDS; kind++)
        if (strlen(recordShapes[kind].word) == word && !memcmp(recordShapes[kind].word, line, word))
            return kind;
    return -1;
}

int ParseRecordLine(char *line, char **fields)
{
    // The kind is found first, while the tabs are still in place; its shape then sets the number
    // of fields.
    int kind = RecordKindOf(line, strlen(line));
    if (kind < 0)
        return -1;
    int count = 0;
    for (char *p = line;; p++) {
        // Tested before the store, so a line with too many tabs is refused without writing past
        // the kind's fields.
        if (count == recordShapes[kind].fields)
            return -1;
        fields[count++] = p;
        p = strchr(p, '\t');
        if (!p)
            break;
        *p = 0;
    }
    if (count != recordShapes[kind].fields)
        return -1;
    // Escapes are undone only after the split, so a "%09" becomes a tab inside its field and not a
    // separator.
    for (int i = 1; i < count; i++)
        if (!Unescape(fields[i]))
            return -1;
    return kind;
}

void FormatRecordHex(char *out, uint32_t n)
{
    // Filled from the last digit back, which gives leading zeros: 0x1A becomes "0000001A".
    for (int i = 7; i >= 0; i--, n >>= 4)
        out[i] = hexDigits[n & 15];
    out[8] = 0;
}

int ParseRecordHex(const char *text, uint32_t *value)
{
    uint32_t v = 0;
    int i = 0;
    for (; i < 8; i++) {
        int digit = HexDigit(text[i]);
        if (digit < 0)
            return 0;
        v = v << 4 | (uint32_t)digit;
    }
    *value = v;
    // Shorter text has already failed, as HexDigit refuses its NUL; a ninth character fails here,
    // though *value is set by then.
    return text[i] == 0;
}

int ParseRecordNumber(const char *text, uint64_t *value)
{
    uint64_t v = 0;
    // Nineteen nines stay below 2^64 (about 1.8e19), while twenty digits may not. Leading zeros
    // count towards the limit.
    if (!*text || strlen(text) > 19) /* no overflow */
        return 0;
    for (const char *p = text; *p; p++) {
        if (*p < '0' || *p > '9')
            return 0;
        v = v * 10 + (uint64_t)(*p - '0');
    }
    *value = v;
    return 1;
}


/* 1 when a line has its kind's shape and its fields' escapes hold. */
static int LineHolds(const char *line, size_t length)
{
    static char copy[RECORD_LINE_MAX];
    char *fields[RECORD_FIELDS_MAX];
    // A NUL within the line would end the parse early and leave the rest unchecked.
    if (length >= sizeof copy || memchr(line, 0, length))
        return 0;
    memcpy(copy, line, length);
    copy[length] = 0;
    return ParseRecordLine(copy, fields) >= 0;
}

int CheckRecordText(const char *text, size_t length, size_t *bodyStart, size_t *bodyEnd)
{
    size_t header = sizeof RECORD_HEADER - 1;
    if (length < header || memcmp(text, RECORD_HEADER, header) != 0 || text[length - 1] != '\n')
        return 0;
    /* the end line is the last one */
    size_t last = length - 1;
    // Steps back from the final line end to the start of the last line, but not into the header.
    while (last > header && text[last - 1] != '\n')
        last--;
    if (length - last != 4 + 8 + 1 || memcmp(text + last, "end\t", 4) != 0)
        return 0;
    char digits[9];
    memcpy(digits, text + last + 4, 8);
    digits[8] = 0;
    uint32_t stated;
    // The CRC covers the header too and stops just before the end line that states it.
    if (!ParseRecordHex(digits, &stated) || ~UpdateCrc(0xFFFFFFFFu, text, (uint32_t)last) != stated)
        return 0;
    for (size_t p = header; p < last;) {
        // A line end is sure to be found, since the byte before last is one. An empty line fails
        // in LineHolds because it matches no kind.
        const char *end = (const char *)memchr(text + p, '\n', last - p);
        if (!LineHolds(text + p, (size_t)(end - (text + p))))
            return 0;
        p = (size_t)(end - text) + 1;
    }
    *bodyStart = header;
    *bodyEnd = last;
    return 1;
}
