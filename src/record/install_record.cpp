/* The install record's lines in memory: added, merged, read and written. */
#include "record/install_record.h"

#include <stdlib.h>
#include <string.h>

#include "extract/paths.h"
#include "integrity/crc.h"
#include "platform/platform.h"
#include "record/journal.h"
#include "record/record_format.h"
#include "run/run_log.h"
#include "run/run_state.h"

int recordChanged;

/* The lines, each ended by '\n'; a line taken out begins with '-'. */
static char *lines;
static size_t linesUsed;
static size_t linesSize;
/* Where each live line lies (its offset + 1), by the hash of its key. */
static uint32_t *slots;
static uint32_t slotCount;
static uint32_t slotsUsed;
/* A line that could not be kept: the record is then incomplete. */
static int recordFailed;

enum { FIRST_SIZE = 16384, FIRST_SLOTS = 256, RECORD_MOST = 64 << 20 };

void ResetRecord()
{
    free(lines);
    free(slots);
    lines = 0;
    slots = 0;
    linesUsed = linesSize = 0;
    slotCount = slotsUsed = 0;
    recordFailed = 0;
    recordChanged = 0;
}

/* The length of a line's key: up to the tab after its last key field. */
static size_t KeyLength(const char *line, size_t length, int kind)
{
    int tabs = 0;
    for (size_t i = 0; i < length; i++)
        if (line[i] == '\t' && ++tabs == recordShapes[kind].keyFields)
            return i;
    return length;
}

static size_t LineLength(const char *line)
{
    return (size_t)((const char *)memchr(line, '\n', (size_t)(lines + linesUsed - line)) - line);
}

static uint32_t HashKey(const char *key, size_t length)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; i++)
        hash = (hash ^ (uint8_t)key[i]) * 16777619u;
    return hash;
}

/* The slot of the live line with this key, or the free slot where it would go. */
static uint32_t *FindSlot(const char *key, size_t keyLength, int kind)
{
    uint32_t mask = slotCount - 1;
    for (uint32_t i = HashKey(key, keyLength) & mask;; i = (i + 1) & mask) {
        if (!slots[i])
            return &slots[i];
        const char *line = lines + slots[i] - 1;
        size_t length = LineLength(line);
        if (line[0] != '-' && KeyLength(line, length, kind) == keyLength && !memcmp(line, key, keyLength))
            return &slots[i];
    }
}

/* Doubles the slot table (or makes the first), placing the live lines anew. */
static int GrowSlots()
{
    uint32_t count = slotCount ? slotCount * 2 : (uint32_t)FIRST_SLOTS;
    uint32_t *grown = (uint32_t *)calloc(count, sizeof *grown);
    if (!grown)
        return 0;
    free(slots);
    slots = grown;
    slotCount = count;
    slotsUsed = 0;
    for (size_t p = 0; p < linesUsed;) {
        size_t length = LineLength(lines + p);
        int kind = RecordKindOf(lines + p, length);
        if (kind >= 0) {
            *FindSlot(lines + p, KeyLength(lines + p, length, kind), kind) = (uint32_t)p + 1;
            slotsUsed++;
        }
        p += length + 1;
    }
    return 1;
}

/* Appends a line (with its '\n'); its offset, or -1 when there is no room. */
static long AppendLine(const char *line, size_t length)
{
    if (linesUsed + length + 1 > linesSize) {
        size_t size = linesSize ? linesSize : (size_t)FIRST_SIZE;
        while (size < linesUsed + length + 1)
            size *= 2;
        char *grown = size <= RECORD_MOST ? (char *)realloc(lines, size) : 0;
        if (!grown)
            return -1;
        lines = grown;
        linesSize = size;
    }
    memcpy(lines + linesUsed, line, length);
    lines[linesUsed + length] = '\n';
    long at = (long)linesUsed;
    linesUsed += length + 1;
    return at;
}

/* The offset in line of its field number n (its start). */
static size_t FieldStart(const char *line, size_t length, int n)
{
    size_t i = 0;
    for (int tabs = 0; tabs < n && i < length; i++)
        if (line[i] == '\t')
            tabs++;
    return i;
}

/*
 * Adds a line of a known kind. One about the same thing as a live line
 * replaces it, with that line's fields after the state fields kept; one
 * that changes nothing is not added.
 */
static void AddLine(const char *line, size_t length, int kind)
{
    static char merged[RECORD_LINE_MAX];
    if (recordFailed)
        return;
    if ((slotsUsed + 1) * 2 > slotCount && !GrowSlots()) {
        recordFailed = 1;
        return;
    }
    size_t keyLength = KeyLength(line, length, kind);
    uint32_t *slot = FindSlot(line, keyLength, kind);
    if (*slot) {
        char *old = lines + *slot - 1;
        size_t oldLength = LineLength(old);
        int state = recordShapes[kind].stateFields;
        if (state < recordShapes[kind].fields) {
            size_t head = FieldStart(line, length, state);
            size_t tail = FieldStart(old, oldLength, state);
            if (head == 0 || line[head - 1] != '\t' || head + oldLength - tail > sizeof merged) {
                recordFailed = 1;
                return;
            }
            memcpy(merged, line, head);
            memcpy(merged + head, old + tail, oldLength - tail);
            line = merged;
            length = head + oldLength - tail;
        }
        if (length == oldLength && !memcmp(line, old, length))
            return;
    }
    long at = AppendLine(line, length);
    if (at < 0) {
        recordFailed = 1;
        return;
    }
    if (*slot)
        lines[*slot - 1] = '-';
    else
        slotsUsed++;
    *slot = (uint32_t)at + 1;
    recordChanged = 1;
}

/* Where a line goes. */
enum { TO_BOTH, TO_RECORD, TO_JOURNAL };

/* Builds a line from its kind's word and fields and adds it to the record,
   the journal or both. 0 when the journal could not take it. */
static int Record(int kind, const char *const *fields, int to = TO_BOTH)
{
    static char line[RECORD_LINE_MAX];
    size_t used = strlen(recordShapes[kind].word);
    memcpy(line, recordShapes[kind].word, used);
    for (int i = 1; i < recordShapes[kind].fields; i++) {
        line[used++] = '\t';
        int length = EscapeRecordField(fields[i - 1], line + used, sizeof line - used - 1);
        if (length < 0) {
            recordFailed = 1;
            return 0;
        }
        used += (size_t)length;
    }
    if (to != TO_JOURNAL)
        AddLine(line, used, kind);
    line[used] = '\n';
    return to == TO_RECORD || JournalLine(line, used + 1);
}

static const char *Flag(int value)
{
    return value == 2 ? "2" : value ? "1" : "0";
}

void RecordFolder(const char *path)
{
    const char *fields[] = {path};
    Record(RECORD_FOLDER, fields);
}

void RecordFile(const char *path, uint64_t size, uint32_t crc, int thereBefore)
{
    char full[PATH_SIZE];
    char sizeText[21], crcText[9];
    /* a destination relative to the current folder must not depend on
       where the uninstaller is started */
    MakeFullPath(full, path);
    if (!full[0])
        return;
    path = full;
    FormatSize(sizeText, size);
    FormatRecordHex(crcText, crc);
    const char *fields[] = {path, sizeText, crcText, Flag(thereBefore)};
    /* the journal named it before it was made; one that replaced a file
       the journal did not know was there (an earlier entry of its name)
       is named again, so that its backup goes or comes back with it */
    Record(RECORD_FILE, fields, thereBefore ? TO_BOTH : TO_RECORD);
}

int JournalFile(const char *path, int thereBefore)
{
    const char *fields[] = {path, "0", "0", Flag(thereBefore)};
    return Record(RECORD_FILE, fields, TO_JOURNAL);
}

void RecordGroup(const char *name, int made)
{
    const char *fields[] = {name, Flag(made)};
    Record(RECORD_GROUP, fields);
}

void RecordItem(const char *group, const char *name)
{
    const char *fields[] = {group, name};
    Record(RECORD_ITEM, fields);
}

void RecordMenu(const char *path)
{
    const char *fields[] = {path};
    Record(RECORD_MENU, fields);
}

void RecordLink(const char *path)
{
    const char *fields[] = {path};
    Record(RECORD_LINK, fields);
}

void RecordValue(const char *key, const char *text, const char *firstMade, int hadOld, const char *oldText)
{
    const char *fields[] = {key, text, firstMade, Flag(hadOld), oldText};
    Record(RECORD_VALUE, fields);
}

void RecordProduct(const char *name, const char *id, const char *version, const char *publisher, const char *root)
{
    const char *fields[] = {name, id, version, publisher, root};
    Record(RECORD_PRODUCT, fields);
}

void RecordUninstaller(const char *path)
{
    const char *fields[] = {path};
    Record(RECORD_UNINSTALLER, fields);
}

void RecordMissingFolders(const char *path, int lastToo)
{
    /* the folder of the entry before is usually this one's: checked once */
    static char lastChecked[PATH_SIZE];
    char folder[PATH_SIZE];
    MakeFullPath(folder, path);
    size_t length = strlen(folder);
    if (!length)
        return;
    if (!lastToo) {
        char *slash = strrchr(folder, '\\');
        if (!slash)
            return;
        *slash = 0;
        length = (size_t)(slash - folder);
    }
    while (length && folder[length - 1] == '\\')
        folder[--length] = 0;
    if (!strcmp(folder, lastChecked))
        return;
    memcpy(lastChecked, folder, length + 1);
    /* past a drive's root and the server and share of a network path */
    size_t start = folder[0] == '\\' && folder[1] == '\\' ? 2 : folder[1] == ':' ? 3 : 1;
    if (start == 2)
        for (int parts = 0; start < length && parts < 2; start++)
            if (folder[start] == '\\')
                parts++;
    int missing = 0;
    for (size_t i = start; i <= length; i++) {
        if (folder[i] != '\\' && folder[i] != 0)
            continue;
        char kept = folder[i];
        folder[i] = 0;
        if (missing || !PlatformPathExists(folder)) {
            missing = 1;
            RecordFolder(folder);
        }
        folder[i] = kept;
    }
}

/* Reads a whole record file into a new buffer; RECORD_* and its text. */
int ReadRecordFile(const char *path, char **text, size_t *length)
{
    FILE *file = PlatformOpenFile(path, "rb");
    if (!file)
        return RECORD_NONE;
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0)
        size = ftell(file);
    *text = size >= 0 && size <= RECORD_MOST && fseek(file, 0, SEEK_SET) == 0 ? (char *)malloc((size_t)size + 1) : 0;
    int whole = *text && fread(*text, 1, (size_t)size, file) == (size_t)size;
    fclose(file);
    if (!whole) {
        free(*text);
        return RECORD_DAMAGED;
    }
    *length = (size_t)size;
    return RECORD_READ;
}

/* Adds the lines of a checked body, in their order. */
static void AddLines(const char *text, size_t start, size_t end)
{
    for (size_t p = start; p < end;) {
        size_t length = (size_t)((const char *)memchr(text + p, '\n', end - p) - (text + p));
        AddLine(text + p, length, RecordKindOf(text + p, length));
        p += length + 1;
    }
}

int MergeRecordFile(const char *path)
{
    char *text;
    size_t length, start, end;
    int found = ReadRecordFile(path, &text, &length);
    if (found != RECORD_READ)
        return found;
    if (!CheckRecordText(text, length, &start, &end)) {
        free(text);
        return RECORD_DAMAGED;
    }
    /* the earlier lines first; this run's after them, about the same things */
    char *ours = lines;
    size_t oursUsed = linesUsed;
    free(slots);
    lines = 0;
    slots = 0;
    linesUsed = linesSize = 0;
    slotCount = slotsUsed = 0;
    AddLines(text, start, end);
    free(text);
    for (size_t p = 0; p < oursUsed;) {
        size_t n = (size_t)((const char *)memchr(ours + p, '\n', oursUsed - p) - (ours + p));
        int kind = RecordKindOf(ours + p, n);
        if (kind >= 0)
            AddLine(ours + p, n, kind);
        p += n + 1;
    }
    free(ours);
    recordChanged = 1;
    return recordFailed ? RECORD_DAMAGED : RECORD_READ;
}

/* Writes bytes to the record file and into its CRC. */
static int Put(FILE *file, uint32_t *crc, const char *text, size_t length)
{
    *crc = UpdateCrc(*crc, text, (uint32_t)length);
    return fwrite(text, 1, length, file) == length;
}

int WriteRecordFile(char *path, int rootLength)
{
    if (recordFailed)
        return 0;
    FILE *file = PlatformCreateEntryFile(path, rootLength);
    if (!file)
        return 0;
    uint32_t crc = 0xFFFFFFFFu;
    int ok = Put(file, &crc, RECORD_HEADER, sizeof RECORD_HEADER - 1);
    for (size_t p = 0; ok && p < linesUsed;) {
        size_t length = LineLength(lines + p) + 1;
        if (lines[p] != '-')
            ok = Put(file, &crc, lines + p, length);
        p += length;
    }
    char end[16] = "end\t";
    FormatRecordHex(end + 4, ~crc);
    strcat(end, "\n");
    if (!ok || fwrite(end, 1, 13, file) != 13) {
        PlatformDropEntryFile(file);
        return 0;
    }
    return PlatformKeepEntryFile(file, 0, 0) != 0;
}

char *RecordLines(size_t *length)
{
    *length = linesUsed;
    return lines;
}

int NextRecord(size_t *position, size_t *start, char *line, char **fields)
{
    while (*position < linesUsed) {
        size_t at = *position;
        size_t length = LineLength(lines + at);
        *position = at + length + 1;
        if (lines[at] == '-' || length >= RECORD_LINE_MAX)
            continue;
        memcpy(line, lines + at, length);
        line[length] = 0;
        int kind = ParseRecordLine(line, fields);
        if (kind >= 0) {
            *start = at;
            return kind;
        }
    }
    return -1;
}

void DropRecord(size_t start)
{
    if (start < linesUsed)
        lines[start] = '-';
}

uint32_t RecordedKibibytes()
{
    static char line[RECORD_LINE_MAX];
    char *fields[RECORD_FIELDS_MAX];
    uint64_t total = 0;
    size_t position = 0, start;
    int kind;
    while ((kind = NextRecord(&position, &start, line, fields)) >= 0) {
        uint64_t size;
        if (kind == RECORD_FILE && ParseRecordNumber(fields[2], &size))
            total += size;
    }
    total = (total + 1023) / 1024;
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)total;
}

int RecordPathOfProgram(char *record, const char *program)
{
    /* a program's name ends with the suffix, or it would not run */
    size_t length = strlen(program) - (sizeof PLATFORM_PROGRAM_SUFFIX - 1);
    if (length > PATH_SIZE - sizeof ".log")
        return 0;
    memcpy(record, program, length);
    strcpy(record + length, ".log");
    return 1;
}
