#include "script/tokens.h"

#include <string.h>

#include "platform/common/text_form.h"
#include "script/text.h"

static char tokenSlots[TOKEN_SLOTS][EXPANDED_SIZE];
static int nextSlot;

/* 1 when the quotation mark at p ends the last three characters of a quote
   escape; start is the first character after the opening quotation mark. */
static int IsEscapedQuote(const char *start, const char *p)
{
    return p - start >= 2 && p[-1] == '%' && p[-2] == '%';
}

/* The closing quotation mark of a quoted part whose text begins at start,
   or the end of the line when there is none. */
static const char *QuotedEnd(const char *start)
{
    const char *p = start;
    while (*p && !(*p == '"' && !IsEscapedQuote(start, p)))
        p++;
    return p;
}

/* Passes over one token at p (not a separator) and returns its end. */
static const char *PassToken(const char *p)
{
    if (*p == '"') {
        p = QuotedEnd(p + 1);
        if (*p)
            p++;
    }
    while (*p && !IsSeparator(*p))
        p++;
    return p;
}

static const char *PassSeparators(const char *p)
{
    while (*p && IsSeparator(*p))
        p++;
    return p;
}

/*
 * Copies the text of the token at p into slot (at most 255 characters).
 * Returns 1 when the whole text fitted.
 */
static int CopyTokenText(char *slot, const char *p)
{
    const char *end;
    size_t length;
    int fits = 1;
    if (*p == '"') {
        p++;
        end = QuotedEnd(p);
    } else {
        end = p;
        while (*end && !IsSeparator(*end))
            end++;
    }
    length = (size_t)(end - p);
    if (length > TOKEN_SIZE - 1) {
        length = TOKEN_SIZE - 1;
        fits = 0;
    }
    memcpy(slot, p, length);
    slot[length] = 0;
    if (TextCharacters(slot) > TOKEN_CHARACTERS) {
        slot[TextPrefixBytes(slot, TOKEN_CHARACTERS)] = 0;
        fits = 0;
    }
    return fits;
}

/*
 * Token n of line, expanded, in the next ring slot. A missing token is the
 * empty text. Separators are white space and commas, runs counting as one.
 */
char *TakeToken(const char *line, int n, int *cut)
{
    char *slot = tokenSlots[nextSlot];
    const char *p;
    int fits;
    nextSlot = (nextSlot + 1) % TOKEN_SLOTS;
    p = PassSeparators(line);
    while (n > 0 && *p) {
        p = PassSeparators(PassToken(p));
        n--;
    }
    fits = CopyTokenText(slot, p);
    int expansionCut = ExpandVariables(slot);
    *cut = !fits || expansionCut;
    return slot;
}

char *GetToken(const char *line, int n)
{
    int cut;
    return TakeToken(line, n, &cut);
}
