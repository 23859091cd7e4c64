/* The locale a Linux program runs in, as its environment gives it. */
#ifndef QEL_PLATFORM_LINUX_LOCALE_SETTINGS_H
#define QEL_PLATFORM_LINUX_LOCALE_SETTINGS_H

/* The locale's setting for a category ("LC_CTYPE"): LC_ALL, else the
   category's variable, else LANG, the first that is set; null for none. */
const char *QelLocaleSetting(const char *category);

#endif
