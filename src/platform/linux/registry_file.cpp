/* The registry's text file: reading, looking up, and rewriting it atomically under a lock. */
#include "platform/linux/registry_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/text_form.h"
#include "platform/linux/user_folders.h"

enum { FILE_PATH_SIZE = 1024, ENCODED_MAX = 3 * REGISTRY_TEXT_MAX + 1 };

/* The upper-case form of a letter of ASCII, Latin-1, Greek or Cyrillic. */
static uint32_t FoldCase(uint32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

/* Folding keeps every letter's length in bytes, so prefixes compare too. */
int SameText(const char *a, const char *b)
{
    while (*a && *b) {
        unsigned char rawA = (unsigned char)*a, rawB = (unsigned char)*b;
        uint32_t x = NextUtf8(&a), y = NextUtf8(&b);
        /* a byte that is no UTF-8 matches only itself */
        if (x == 0xFFFD || y == 0xFFFD ? rawA != rawB : FoldCase(x) != FoldCase(y))
            return 0;
    }
    return *a == 0 && *b == 0;
}

/* The store's file name, with ".lock" appended when lock is set. */
static int StorePath(char *out, size_t size, int lock)
{
    return ConfigFolder(out, size) && AppendPath(out, size, "/qel/registry") &&
           (!lock || AppendPath(out, size, ".lock"));
}

/* The whole store as a NUL-terminated malloc'd text; an empty text when
   there is no store yet. Null when it cannot be read. */
static char *ReadStore()
{
    char path[FILE_PATH_SIZE];
    FILE *file;
    char *text;
    long size;
    if (!StorePath(path, sizeof path, 0))
        return 0;
    file = fopen(path, "rb");
    if (!file) {
        text = (char *)malloc(1);
        if (text)
            text[0] = 0;
        return text;
    }
    if (fseek(file, 0, SEEK_END) != 0 || (size = ftell(file)) < 0 || fseek(file, 0, SEEK_SET) != 0 ||
        !(text = (char *)malloc((size_t)size + 1))) {
        fclose(file);
        return 0;
    }
    if (fread(text, 1, (size_t)size, file) != (size_t)size) {
        fclose(file);
        free(text);
        return 0;
    }
    fclose(file);
    text[size] = 0;
    return text;
}

static int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

/* Decodes length characters of a stored field, its escapes undone.
   Returns the length, or -1 when it does not fit. */
static int DecodeField(const char *field, size_t length, char *out, size_t size)
{
    size_t used = 0;
    for (size_t i = 0; i < length; i++) {
        char c = field[i];
        if (c == '%' && i + 2 < length && HexValue(field[i + 1]) >= 0 && HexValue(field[i + 2]) >= 0) {
            c = (char)(HexValue(field[i + 1]) * 16 + HexValue(field[i + 2]));
            i += 2;
        }
        if (used + 1 >= size)
            return -1;
        out[used++] = c;
    }
    out[used] = 0;
    return (int)used;
}

/* Encodes a module text for the store: '%', control characters and the
   characters in special escaped. Returns the length, or -1. */
static int EncodeField(const char *text, const char *special, char *out, size_t size)
{
    static const char hex[] = "0123456789ABCDEF";
    size_t used = 0;
    for (const char *p = text; *p; p++) {
        unsigned char c = (unsigned char)*p;
        if (c < 0x20 || c == 0x7F || c == '%' || strchr(special, c)) {
            if (used + 4 > size)
                return -1;
            out[used++] = '%';
            out[used++] = hex[c >> 4];
            out[used++] = hex[c & 15];
        } else {
            if (used + 2 > size)
                return -1;
            out[used++] = (char)c;
        }
    }
    out[used] = 0;
    return (int)used;
}

/* One line of the store: its extent and, for key and value lines, its fields. */
struct StoreLine {
    const char *start;
    size_t length;      /* without the line end */
    const char *next;   /* the line after it */
    int isKey;          /* a "[key]" line */
    int isValue;        /* a "name=text" line */
    const char *field;  /* key path or value name */
    size_t fieldLength;
    const char *text;   /* value text */
    size_t textLength;
};

/* Reads the line at p into *line. Returns 0 at the end of the text. */
static int NextLine(const char *p, StoreLine *line)
{
    const char *end;
    const char *equals;
    if (!*p)
        return 0;
    memset(line, 0, sizeof *line);
    end = strchr(p, '\n');
    line->next = end ? end + 1 : p + strlen(p);
    if (!end)
        end = line->next;
    line->start = p;
    line->length = (size_t)(end - p);
    if (line->length > 0 && p[line->length - 1] == '\r')
        line->length--;
    if (line->length == 0 || p[0] == '#')
        return 1;
    if (p[0] == '[' && p[line->length - 1] == ']' && line->length >= 2) {
        line->isKey = 1;
        line->field = p + 1;
        line->fieldLength = line->length - 2;
        return 1;
    }
    equals = (const char *)memchr(p, '=', line->length);
    if (equals) {
        line->isValue = 1;
        line->field = p;
        line->fieldLength = (size_t)(equals - p);
        line->text = equals + 1;
        line->textLength = line->length - line->fieldLength - 1;
    }
    return 1;
}

/* Non-zero when the line's field, decoded, equals the text. */
static int FieldIs(const StoreLine *line, const char *text)
{
    char decoded[REGISTRY_PATH_MAX * 2];
    return DecodeField(line->field, line->fieldLength, decoded, sizeof decoded) >= 0 && SameText(decoded, text);
}

/* Non-zero when the key line names key or a key below it. */
static int KeyIsAtOrBelow(const StoreLine *line, const char *key)
{
    char decoded[REGISTRY_PATH_MAX * 2];
    size_t length = strlen(key);
    if (DecodeField(line->field, line->fieldLength, decoded, sizeof decoded) < 0 || strlen(decoded) < length)
        return 0;
    if (decoded[length] != 0 && decoded[length] != '\\')
        return 0;
    decoded[length] = 0;
    return SameText(decoded, key);
}

int RegistryKeyExists(const char *key)
{
    char *text = ReadStore();
    StoreLine line;
    int found = 0;
    if (!text)
        return 0;
    for (const char *p = text; !found && NextLine(p, &line); p = line.next)
        found = line.isKey && KeyIsAtOrBelow(&line, key);
    free(text);
    return found;
}

int RegistryValue(const char *key, const char *name, char *out, size_t size, size_t *length)
{
    static char decoded[REGISTRY_TEXT_MAX + 1];
    char *text = ReadStore();
    StoreLine line;
    int inKey = 0;
    int found = 0;
    if (!text)
        return 0;
    for (const char *p = text; !found && NextLine(p, &line); p = line.next) {
        if (line.isKey)
            inKey = FieldIs(&line, key);
        else if (inKey && line.isValue && FieldIs(&line, name)) {
            int got = DecodeField(line.text, line.textLength, decoded, sizeof decoded);
            if (got < 0)
                break;
            found = 1;
            *length = (size_t)got;
            if (out && (size_t)got + 1 <= size)
                memcpy(out, decoded, (size_t)got + 1);
        }
    }
    free(text);
    return found;
}

/* A growing text for the rewritten store. */
struct StoreText {
    char *data;
    size_t length;
    size_t capacity;
    int failed;
};

static void Append(StoreText *t, const char *text, size_t length)
{
    if (t->failed)
        return;
    if (t->length + length + 1 > t->capacity) {
        size_t capacity = (t->length + length + 1) * 2;
        char *grown = (char *)realloc(t->data, capacity);
        if (!grown) {
            t->failed = 1;
            return;
        }
        t->data = grown;
        t->capacity = capacity;
    }
    memcpy(t->data + t->length, text, length);
    t->length += length;
    t->data[t->length] = 0;
}

static void AppendText(StoreText *t, const char *text)
{
    Append(t, text, strlen(text));
}

/* Appends a "name=text" line. */
static void AppendValue(StoreText *t, const char *name, const char *text)
{
    static char encodedName[ENCODED_MAX];
    static char encodedText[ENCODED_MAX];
    if (EncodeField(name, "=[#", encodedName, sizeof encodedName) < 0 ||
        EncodeField(text, "", encodedText, sizeof encodedText) < 0) {
        t->failed = 1;
        return;
    }
    AppendText(t, encodedName);
    AppendText(t, "=");
    AppendText(t, encodedText);
    AppendText(t, "\n");
}

/* Appends a "[key]" line. */
static void AppendKey(StoreText *t, const char *key)
{
    static char encodedKey[ENCODED_MAX];
    if (EncodeField(key, "]", encodedKey, sizeof encodedKey) < 0) {
        t->failed = 1;
        return;
    }
    AppendText(t, "[");
    AppendText(t, encodedKey);
    AppendText(t, "]\n");
}

/*
 * The store's text after one change. A value set is replaced where the key
 * has it, else added at the end of the key's lines, else added with a new
 * key line; a key made is added unless it is there; a value deleted loses
 * its line; a key deleted loses its own lines and values (not the keys
 * below it, whose lines are their own).
 */
static void RewriteStore(const char *old, int change, const char *key, const char *name, const char *value,
                         StoreText *t)
{
    StoreLine line;
    int inKey = 0;
    int written = change == STORE_DELETE_VALUE || change == STORE_DELETE_KEY;
    if (!*old)
        AppendText(t, "# Registry of the qel installer: [key] lines, name=text values below them.\n");
    for (const char *p = old; NextLine(p, &line); p = line.next) {
        if (line.isKey) {
            if (inKey && !written) {
                AppendValue(t, name, value);
                written = 1;
            }
            inKey = FieldIs(&line, key);
            if (inKey && change == STORE_MAKE_KEY)
                written = 1;
            if (inKey && change == STORE_DELETE_KEY)
                continue;
        } else if (inKey && line.isValue && (change == STORE_DELETE_KEY || FieldIs(&line, name))) {
            if (!written)
                AppendValue(t, name, value);
            written = 1;
            if (change != STORE_MAKE_KEY)
                continue;
        }
        /* kept with its own line end: a carriage return before it is part
           of what the line says to a reader, which drops one */
        Append(t, line.start, (size_t)(line.next - line.start));
        if (line.next[-1] != '\n')
            AppendText(t, "\n");
    }
    if (inKey && !written) {
        AppendValue(t, name, value);
        written = 1;
    }
    if (!written) {
        AppendKey(t, key);
        if (change == STORE_SET_VALUE)
            AppendValue(t, name, value);
    }
}

int ChangeRegistry(int change, const char *key, const char *name, const char *text)
{
    char path[FILE_PATH_SIZE];
    char lockPath[FILE_PATH_SIZE];
    char folder[FILE_PATH_SIZE];
    StoreText rewritten = {0, 0, 0, 0};
    char *old;
    int lock;
    int stored = 0;
    if (strlen(text) > REGISTRY_TEXT_MAX || strlen(key) > REGISTRY_PATH_MAX || strlen(name) > REGISTRY_PATH_MAX)
        return 0;
    if (!StorePath(path, sizeof path, 0) || !StorePath(lockPath, sizeof lockPath, 1) ||
        !ConfigFolder(folder, sizeof folder) || !AppendPath(folder, sizeof folder, "/qel") ||
        !MakeFolders(folder))
        return 0;
    lock = open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock < 0)
        return 0;
    if (flock(lock, LOCK_EX) == 0 && (old = ReadStore()) != 0) {
        RewriteStore(old, change, key, name, text, &rewritten);
        free(old);
        stored = !rewritten.failed && WriteFileAtomically(path, rewritten.data, rewritten.length);
    }
    free(rewritten.data);
    close(lock);
    return stored;
}

int StoreRegistryValue(const char *key, const char *name, const char *text)
{
    return ChangeRegistry(STORE_SET_VALUE, key, name, text);
}

int RegistryKeyCounts(const char *key, unsigned long *keysBelow, unsigned long *values)
{
    char *text = ReadStore();
    StoreLine line;
    int inKey = 0;
    int found = 0;
    *keysBelow = 0;
    *values = 0;
    if (!text)
        return 0;
    for (const char *p = text; NextLine(p, &line); p = line.next) {
        if (line.isKey) {
            inKey = FieldIs(&line, key);
            if (inKey)
                found = 1;
            else if (KeyIsAtOrBelow(&line, key))
                found = 1, (*keysBelow)++;
        } else if (inKey && line.isValue) {
            (*values)++;
        }
    }
    free(text);
    return found;
}
