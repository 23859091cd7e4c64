#include "platform/common/text_form.h"

#include <string.h>

#include "platform/platform.h"

int TextIsUtf8(void)
{
    return GetACP() == CP_UTF8;
}

static int IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

size_t TextCharacters(const char *text)
{
    size_t count = 0;
    int utf8 = TextIsUtf8();
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        if (!utf8 || !IsContinuation(*p))
            count++;
    return count;
}

size_t TextPrefixBytes(const char *text, size_t characters)
{
    const unsigned char *p = (const unsigned char *)text;
    int utf8 = TextIsUtf8();
    for (size_t n = 0; *p; p++) {
        if (!utf8 || !IsContinuation(*p)) {
            if (n == characters)
                break;
            n++;
        }
    }
    return (size_t)(p - (const unsigned char *)text);
}

size_t TextCutBytes(const char *text, size_t most)
{
    if (TextIsUtf8())
        while (most && IsContinuation((unsigned char)text[most]))
            most--;
    return most;
}

/* The length of the valid sequence at p (at most `left` bytes), 0 when
   none starts there. */
static size_t SequenceLength(const unsigned char *p, size_t left)
{
    uint32_t u;
    size_t more;
    if (p[0] < 0x80)
        return 1;
    if (p[0] >= 0xC2 && p[0] <= 0xDF)
        u = p[0] & 0x1F, more = 1;
    else if ((p[0] & 0xF0) == 0xE0)
        u = p[0] & 0x0F, more = 2;
    else if (p[0] >= 0xF0 && p[0] <= 0xF4)
        u = p[0] & 0x07, more = 3;
    else
        return 0;
    if (more >= left)
        return 0;
    for (size_t i = 1; i <= more; i++) {
        if (!IsContinuation(p[i]))
            return 0;
        u = (u << 6) | (p[i] & 0x3F);
    }
    if ((more == 2 && u < 0x800) || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF || (more == 3 && u < 0x10000))
        return 0;
    return more + 1;
}

int IsUtf8(const char *text, size_t length)
{
    const unsigned char *p = (const unsigned char *)text;
    while (length) {
        size_t n = SequenceLength(p, length);
        if (!n)
            return 0;
        p += n, length -= n;
    }
    return 1;
}

int TextCodePage(const char *text, size_t length, size_t *skip)
{
    *skip = 0;
    if (length >= 3 && !memcmp(text, UTF8_MARK, 3)) {
        *skip = 3;
        return CP_UTF8;
    }
    return IsUtf8(text, length) ? CP_UTF8 : 1252;
}

uint32_t NextUtf8(const char **text)
{
    const unsigned char *p = (const unsigned char *)*text;
    size_t n = p[0] ? SequenceLength(p, 4) : 1;
    if (!n) {
        *text += 1;
        return 0xFFFD;
    }
    uint32_t u = n == 1 ? p[0] : (uint32_t)(p[0] & (0x7F >> n));
    for (size_t i = 1; i < n; i++)
        u = (u << 6) | (p[i] & 0x3F);
    *text += n;
    return u;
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
    if (*at + n >= size)
        return 0;
    for (int i = 0; i < n; i++)
        out[(*at)++] = (char)b[i];
    return 1;
}
