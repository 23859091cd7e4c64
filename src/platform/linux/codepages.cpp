/*
 * Maps single bytes of two code pages to Unicode and back through constant tables, and builds the
 * conversion of whole texts between code page 1252 and UTF-8 on top. Towards UTF-8, AnsiToUtf8
 * passes each byte through Cp1252ToUnicode to PutUtf8, which moves a shared write position. The
 * other way, NextUtf8 moves the read pointer and UnicodeToCp1252 finds the byte. When either text
 * conversion returns -1, the output may hold a part of the text and has no closing NUL.
 */
#include "platform/linux/codepages.h"

/* Unicode values of code page 437, bytes 0x80 to 0xFF. */
static const uint16_t cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

/* Unicode values of code page 1252, bytes 0x80 to 0x9F; the five unassigned
   bytes keep their C1 control values so that every byte survives a round trip. */
static const uint16_t cp1252C1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

uint32_t Cp437ToUnicode(unsigned char c)
{
    return c < 0x80 ? c : cp437High[c - 0x80];
}

uint32_t Cp1252ToUnicode(unsigned char c)
{
    // Only 0x80 to 0x9F differ from Unicode in this page; bytes from 0xA0 up are their own values.
    if (c >= 0x80 && c < 0xA0)
        return cp1252C1[c - 0x80];
    return c;
}

int UnicodeToCp437(uint32_t u)
{
    if (u < 0x80)
        return (int)u;
    for (int i = 0; i < 128; i++)
        if (cp437High[i] == u)
            return 0x80 + i;
    return -1;
}

int UnicodeToCp1252(uint32_t u)
{
    // 0x80 to 0x9F must go through the table: 0x81 finds itself there, but U+0080 gives -1,
    // because byte 0x80 stands for 0x20AC.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return (int)u;
    for (int i = 0; i < 32; i++)
        if (cp1252C1[i] == u)
            return 0x80 + i;
    return -1;
}

int PutUtf8(uint32_t u, char *out, size_t size, size_t *at)
{
    unsigned char b[4];
    int n;
    if (u < 0x80) {
        b[0] = (unsigned char)u;
        n = 1;
    } else if (u < 0x800) {
        b[0] = (unsigned char)(0xC0 | (u >> 6));
        b[1] = (unsigned char)(0x80 | (u & 0x3F));
        n = 2;
    } else if (u < 0x10000) {
        // For example, 0x20AC becomes E2 82 AC.
        b[0] = (unsigned char)(0xE0 | (u >> 12));
        b[1] = (unsigned char)(0x80 | ((u >> 6) & 0x3F));
        b[2] = (unsigned char)(0x80 | (u & 0x3F));
        n = 3;
    } else {
        b[0] = (unsigned char)(0xF0 | (u >> 18));
        b[1] = (unsigned char)(0x80 | ((u >> 12) & 0x3F));
        b[2] = (unsigned char)(0x80 | ((u >> 6) & 0x3F));
        b[3] = (unsigned char)(0x80 | (u & 0x3F));
        n = 4;
    }
    // Reaching size already fails, which leaves a byte for the NUL: three bytes at position 5 need
    // a size of at least 9. The test comes before any write, so a sequence is never cut in half
    // and *at stays put on failure.
    if (*at + n >= size)
        return 0;
    for (int i = 0; i < n; i++)
        out[(*at)++] = (char)b[i];
    return 1;
}

int AnsiToUtf8(const char *text, char *out, size_t size)
{
    size_t at = 0;
    // An empty text never reaches the check in PutUtf8, so without this the NUL would be written
    // into a buffer of no bytes.
    if (size == 0)
        return -1;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        if (!PutUtf8(Cp1252ToUnicode(*p), out, size, &at))
            return -1;
    out[at] = 0;
    return (int)at;
}

uint32_t NextUtf8(const char **text)
{
    const unsigned char *p = (const unsigned char *)*text;
    uint32_t u;
    int more;
    if (p[0] < 0x80) {
        *text += 1;
        return p[0];
    }
    if ((p[0] & 0xE0) == 0xC0) {
        u = p[0] & 0x1F;
        more = 1;
    } else if ((p[0] & 0xF0) == 0xE0) {
        u = p[0] & 0x0F;
        more = 2;
    } else if ((p[0] & 0xF8) == 0xF0) {
        u = p[0] & 0x07;
        more = 3;
    } else {
        *text += 1;
        return 0xFFFD;
    }
    for (int i = 1; i <= more; i++) {
        // A NUL fails this test too, so a sequence cut off by the end of the text is not read past
        // it. Only the lead byte is skipped, and decoding resumes at the next one: E2 82 41 gives
        // 0xFFFD twice, then 0x41.
        if ((p[i] & 0xC0) != 0x80) {
            *text += 1;
            return 0xFFFD;
        }
        u = (u << 6) | (p[i] & 0x3F);
    }
    *text += 1 + more;
    return u;
}

int Utf8ToAnsi(const char *text, char *out, size_t size, int strict)
{
    size_t at = 0;
    while (*text) {
        uint32_t u = NextUtf8(&text);
        int c = u == 0xFFFD ? -1 : UnicodeToCp1252(u);
        if (c < 0) {
            if (strict)
                return -1;
            c = '?';
        }
        // One byte is kept back for the NUL.
        if (at + 1 >= size)
            return -1;
        out[at++] = (char)c;
    }
    // Only an empty text gets here with a size of 0.
    if (size == 0)
        return -1;
    out[at] = 0;
    return (int)at;
}
