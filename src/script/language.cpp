#include "script/language.h"

#include <string.h>

#include "platform/platform.h"
#include "platform/common/ascii_case.h"
#include "script/script.h"
#include "script/text.h"
#include "script/tokens.h"

static char LanguageLetter(char c)
{
    return c == '_' ? '-' : LowerAscii(c);
}

/* How well tag names the user's language: 3 the same tag, 2 its language
   alone (de for de-CH), 1 no tag at all (every language), 0 not. */
static int TagFit(const char *tag, const char *user)
{
    size_t i = 0;
    while (tag[i] && LanguageLetter(tag[i]) == LanguageLetter(user[i]))
        i++;
    if (tag[i])
        return 0;
    return !i ? 1 : !user[i] ? 3 : LanguageLetter(user[i]) == '-' ? 2 : 0;
}

int LanguageMatches(const char *tag)
{
    char user[LANGUAGE_SIZE];
    PlatformLanguage(user, sizeof user);
    return TagFit(tag, user) > 1;
}

const char *ScriptMessage(const char *name)
{
    enum { HEADER_LENGTH = sizeof MESSAGES_BLOCK ":" - 1 };
    char user[LANGUAGE_SIZE], line[LINE_SIZE];
    int best = 0;
    uint32_t saved = scriptPos, found = 0;
    PlatformLanguage(user, sizeof user);
    scriptPos = 0;
    while (ReadLine(line)) {
        if (ComparePrefixNoCase(line, MESSAGES_BLOCK ":", HEADER_LENGTH) != 0)
            continue;
        int fit = TagFit(line + HEADER_LENGTH, user);
        if (fit <= best || !ReadLine(line) || line[0] != '{')
            continue;
        /* the line is read again at the end: the token ring is small */
        for (uint32_t at = scriptPos; ReadLine(line) && line[0] != '}'; at = scriptPos)
            if (CompareNoCase(GetToken(line, 0), name) == 0) {
                found = at;
                best = fit;
                break;
            }
    }
    scriptPos = found;
    const char *text = best && ReadLine(line) ? GetToken(line, 1) : 0;
    scriptPos = saved;
    return text;
}
