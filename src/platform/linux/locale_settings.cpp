/* The locale's settings, and the user's language (PlatformLanguage) of them. */
#include "platform/linux/locale_settings.h"

#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"

const char *QelLocaleSetting(const char *category)
{
    const char *setting = getenv("LC_ALL");
    if (!setting || !*setting)
        setting = getenv(category);
    if (!setting || !*setting)
        setting = getenv("LANG");
    return setting && *setting ? setting : 0;
}

/* de_DE.UTF-8@euro is the tag de-DE; the C locale is English. */
void PlatformLanguage(char *out, int size)
{
    const char *locale = QelLocaleSetting("LC_MESSAGES");
    if (!locale || (locale[0] == 'C' && (!locale[1] || locale[1] == '.')) || !strcmp(locale, "POSIX"))
        locale = "en";
    int n = 0;
    for (; n < size - 1 && locale[n] && locale[n] != '.' && locale[n] != '@'; n++)
        out[n] = locale[n] == '_' ? '-' : locale[n];
    out[n] = 0;
}
