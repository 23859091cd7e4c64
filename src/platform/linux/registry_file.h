/*
 * The registry's persistent store: one text file, qel/registry in the
 * configuration folder (user_folders.h).
 *
 * Format (UTF-8 lines): "# ..." comments and blank lines are ignored; a line
 * "[ROOT\key\sub]" starts a key, the lines "name=text" below it are its text
 * values, the empty name being the key's default value. In names, key paths
 * and texts, '%' and control characters are written as '%' and two hex
 * digits, and so are '=', '[' and '#' in names and ']' in key paths. A key
 * exists when its own line or that of a key below it does.
 *
 * Keys and value names given to these routines are module texts, keys as
 * full paths from their root ("HKEY_CLASSES_ROOT\.txt"), and compare
 * without regard to the case of the letters of ASCII, Latin-1, Greek and
 * Cyrillic.
 */
#ifndef QEL_PLATFORM_LINUX_REGISTRY_FILE_H
#define QEL_PLATFORM_LINUX_REGISTRY_FILE_H

#include <stddef.h>

/* The longest key path and the longest text value the store takes, in bytes. */
enum { REGISTRY_PATH_MAX = 1040, REGISTRY_TEXT_MAX = 4096 };

/* Non-zero when the key, or a key below it, is in the store. */
int RegistryKeyExists(const char *key);

/*
 * Looks up a text value. When found, writes it to out if it fits in size
 * bytes (out may be null), sets *length to its length without the NUL and
 * returns 1; returns 0 when the store has no such value.
 */
int RegistryValue(const char *key, const char *name, char *out, size_t size, size_t *length);

/* Sets a text value, creating the key. Returns 0 when the store cannot be written. */
int StoreRegistryValue(const char *key, const char *name, const char *text);

/* The changes ChangeRegistry makes; name and text are "" where unused. */
enum { STORE_SET_VALUE, STORE_MAKE_KEY, STORE_DELETE_VALUE, STORE_DELETE_KEY };

/* Makes one change and writes the store back atomically. Returns 0 when
   the store cannot be written. */
int ChangeRegistry(int change, const char *key, const char *name, const char *text);

/* Counts the key lines below key and the values of key. Returns 0 when
   the key is not in the store. */
int RegistryKeyCounts(const char *key, unsigned long *keysBelow, unsigned long *values);

/* Compares two module texts without regard to letter case. Non-zero when equal. */
int SameText(const char *a, const char *b);

#endif
