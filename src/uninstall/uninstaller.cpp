/*
 * Uninstaller name[, id[, version[, publisher]]]: places the uninstaller
 * and the install record in the destination and registers the product.
 */
#include <stdlib.h>
#include <string.h>

#include "extract/paths.h"
#include "platform/common/ascii_case.h"
#include "platform/platform.h"
#include "record/install_record.h"
#include "record/journal.h"
#include "record/record_format.h"
#include "run/run_log.h"
#include "run/run_state.h"
#include "script/interpreter.h"
#include "uninstall/registration.h"
#include "uninstall/uninstall.h"

int32_t ownModuleSize;

/* What the last Uninstaller command placed, for the run's end. */
static int placed;
static Product product;
static char placedFolder[PATH_SIZE];
static char programPath[PATH_SIZE];
static char recordPath[PATH_SIZE];

enum { COPY_BUFFER = 16384 };

/* Writes the module, the bytes of the own file before its archive, as a
   new program file at path (below a folder of rootLength characters). */
static int WriteModuleCopy(char *path, int rootLength)
{
    static char buffer[COPY_BUFFER];
    char own[PATH_SIZE];
    DWORD got = GetModuleFileNameA(appInstance, own, PATH_SIZE);
    if (!got || got >= PATH_SIZE || ownModuleSize <= 0)
        return 0;
    FILE *in = PlatformOpenFile(own, "rb");
    if (!in)
        return 0;
    FILE *out = JournalFile(path, PlatformPathExists(path)) ? PlatformCreateEntryFile(path, rootLength) : 0;
    int ok = out != 0;
    for (int32_t left = ownModuleSize; ok && left > 0;) {
        size_t part = left < COPY_BUFFER ? (size_t)left : (size_t)COPY_BUFFER;
        ok = fread(buffer, 1, part, in) == part && fwrite(buffer, 1, part, out) == part;
        left -= (int32_t)part;
    }
    fclose(in);
    if (!out)
        return 0;
    if (!ok) {
        PlatformDropEntryFile(out);
        return 0;
    }
    return PlatformKeepEntryFile(out, 0, 0) != 0;
}

/* Copies a token into a field of the product, "" for a missing one. */
static int TakeField(char *field, const char *token)
{
    if (!token)
        return 0;
    strcpy(field, token);
    return 1;
}

/* 1 when the record at path is another product's: its product line
   names another id. */
static int RecordOfAnotherProduct(const char *path)
{
    char *text, *fields[RECORD_FIELDS_MAX];
    size_t length;
    if (ReadRecordFile(path, &text, &length) != RECORD_READ)
        return 0;
    text[length] = 0;
    char *line = strstr(text, "\nproduct\t");
    char *end = line ? strchr(++line, '\n') : 0;
    int other = 0;
    if (end) {
        *end = 0;
        /* an id is a key's name: letter case does not tell two apart */
        other = ParseRecordLine(line, fields) == RECORD_PRODUCT && CompareNoCase(fields[2], product.id) != 0;
    }
    free(text);
    return other;
}

/*
 * The first product in a folder keeps uninstall and uninstall.log; another
 * one gets uninstall-ID and uninstall-ID.log (the id made safe for a file
 * name), so that each uninstaller takes away only its own product. Sets
 * programPath and recordPath; 0 when they do not fit.
 */
static int ChooseNames(const char *folder)
{
    size_t n = strlen(folder);
    if (n + sizeof "uninstall-" + strlen(product.id) + sizeof ".log" + sizeof PLATFORM_PROGRAM_SUFFIX > PATH_SIZE)
        return 0;
    strcpy(programPath, folder);
    strcat(programPath, "uninstall-");
    n = strlen(programPath);
    for (const char *p = product.id; *p; p++) {
        char c = LowerAscii(*p);
        programPath[n++] = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ? *p : '_';
    }
    strcpy(programPath + n, PLATFORM_PROGRAM_SUFFIX);
    RecordPathOfProgram(recordPath, programPath);
    /* a re-install of this product keeps the names it has */
    char first[PATH_SIZE];
    strcpy(first, folder);
    strcat(first, RECORD_FILE_NAME);
    if (!PlatformPathExists(recordPath) && !RecordOfAnotherProduct(first)) {
        strcpy(programPath, folder);
        strcat(programPath, "uninstall" PLATFORM_PROGRAM_SUFFIX);
        strcpy(recordPath, first);
    }
    return 1;
}

/* Registers the product and writes the record; 1 when both are done. */
static int WriteRecordAndRegistration()
{
    char shown[PATH_SIZE];
    int registered = RegisterProduct(&product, placedFolder, programPath, RecordedKibibytes());
    if (!registered)
        product.root[0] = 0;
    RecordProduct(product.name, product.id, product.version, product.publisher, product.root);
    RecordUninstaller(programPath);
    /* in place at once: the uninstaller of an installation that a crash
       ends finds its record */
    int written = JournalFile(recordPath, PlatformPathExists(recordPath)) &&
                  WriteRecordFile(recordPath, (int)strlen(placedFolder)) && PlatformPlaceEntryFiles();
    strcpy(shown, recordPath);
    PlatformShowPath(shown);
    LogLine(written ? "install record written" : "install record not written", shown);
    if (!registered)
        LogLine("product not registered", product.id);
    recordChanged = 0;
    return registered && written;
}

void Uninstaller(BlockContext *block)
{
    char folder[PATH_SIZE];
    if (!TakeField(product.name, GetWholeToken(block, 1)) || !product.name[0] ||
        !TakeField(product.id, GetWholeToken(block, 2)) || !TakeField(product.version, GetWholeToken(block, 3)) ||
        !TakeField(product.publisher, GetWholeToken(block, 4))) {
        LogLine("uninstaller not placed: its name is missing or too long", 0);
        return;
    }
    if (!product.id[0])
        strcpy(product.id, product.name);
    /* the id is one key's name */
    for (char *p = product.id; *p; p++)
        if (*p == '\\')
            *p = '_';
    size_t length = MakeFullFolderPath(folder, destinationFolder);
    if (!length || !ChooseNames(folder)) {
        LogLine("uninstaller not placed: the destination is too long", folder);
        return;
    }
    BeginChange(1);
    strcpy(placedFolder, folder);
    /* an earlier installation here keeps its lines; a damaged record is replaced */
    if (MergeRecordFile(recordPath) == RECORD_DAMAGED)
        LogLine("the earlier install record is damaged; a new one replaces it", recordPath);
    char shown[PATH_SIZE];
    strcpy(shown, programPath);
    PlatformShowPath(shown);
    if (!WriteModuleCopy(programPath, (int)length)) {
        LogLine("uninstaller not written", shown);
        return;
    }
    LogLine("uninstaller written", shown);
    placed = 1;
    WriteRecordAndRegistration();
}

void FinishInstallRecord()
{
    if (placed && recordChanged)
        WriteRecordAndRegistration();
}
