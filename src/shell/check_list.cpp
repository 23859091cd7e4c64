/*
 * /CHECK, /LIST, --info and --version: the installer tests, lists or
 * describes its own archive instead of running its script.
 */
#include "shell/check_list.h"

#include <string.h>

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume.h"
#include "extract/destination.h"
#include "extract/extract.h"
#include "extract/masks.h"
#include "extract/paths.h"
#include "platform/common/ascii_case.h"
#include "run/fatal.h"
#include "run/messages.h"
#include "run/run_log.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "script/script.h"
#include "script/tokens.h"
#include "shell/module_host.h"
#include "unpack/packed_stream.h"

/* Decodes every entry and checks its CRC, writing nothing; each file that
   fails is named as it is met. intact 0: the integrity record does not
   hold, or the script does not read as stored; the status is then 2, and
   when every file is whole the damage is named as lying outside them. A
   line says how it went. */
void CheckArchive(int intact)
{
    UseModuleCheckHost();
    AddIncludeMask("*.*");
    int whole = ExtractFiles();
    if (!intact) {
        exitStatus = EXIT_DAMAGED;
        if (whole)
            PlatformWriteOutput(TEXT_CHECK_OUTSIDE "\n");
    }
    PlatformWriteOutput(whole && intact ? TEXT_CHECK_INTACT : TEXT_CHECK_DAMAGED);
    PlatformWriteOutput("\n");
}

/* The unsigned number right-aligned in a field of width characters. */
static void PutNumber(char *out, uint64_t n, int width)
{
    out[width] = 0;
    for (int i = width - 1; i >= 0; i--)
        out[i] = n || i == width - 1 ? (char)('0' + TakeDigit(&n)) : ' ';
}

/* Hands every entry to take once (a split one at its first part), its
   name in the module's text form, across every volume. */
static void EachEntry(void (*take)())
{
    SeekStream(ArchiveStream, archiveOffset + MARKER_SIZE + mainHeader.headerSize, SEEK_FROM_START);
    int continues = 0;
    for (;;) {
        int32_t n = ReadFileHeader();
        if (n <= 0) {
            if (!continues)
                break;
            OpenNextVolume();
        } else if (!(entryState.flags & ENTRY_CONTINUED_FROM)) {
            NormaliseAttributes();
            take();
        }
        continues = (entryState.flags & ENTRY_CONTINUES) != 0;
        SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
    }
}

/* One line an entry: its size and its name as the system's users write
   paths (a folder's ends in a separator). */
static void ListEntry()
{
    char line[16 + ENTRY_NAME_SIZE + 4];
    PutNumber(line, entryState.unpackedSize, 12);
    strcat(line, "  ");
    strcat(line, entryState.entryName);
    strcat(line, IsDirectoryAttribute(entryState.attributes) ? "\\\n" : "\n");
    PlatformShowPath(line);
    PlatformWriteOutput(line);
}

void ListArchive()
{
    EachEntry(ListEntry);
}

static unsigned long infoFiles, infoKilobytes;

static void CountEntry()
{
    if (IsDirectoryAttribute(entryState.attributes))
        return;
    infoFiles++;
    infoKilobytes += (entryState.unpackedSize >> 10) + ((entryState.unpackedSize & 1023) != 0);
}

/* The script's first line of that command (letter case aside) into line
   (LINE_SIZE bytes); 0 when it has none. */
static int ScriptLine(const char *command, char *line)
{
    scriptPos = 0;
    while (ReadLine(line))
        if (CompareNoCase(GetToken(line, 0), command) == 0)
            return 1;
    return 0;
}

/* The product its Uninstaller line names, "Qel Demo 1.0 (Qel)", into out
   (4 * EXPANDED_SIZE bytes); else the installer's own file name. */
static void ProductName(char *out)
{
    char line[LINE_SIZE];
    if (!ScriptLine("Uninstaller", line)) {
        const char *name = strrchr(modulePath, '\\');
        strcpy(out, name ? name + 1 : modulePath);
        return;
    }
    strcpy(out, GetToken(line, 1));
    const char *version = GetToken(line, 3), *publisher = GetToken(line, 4);
    if (version[0]) {
        strcat(out, " ");
        strcat(out, version);
    }
    if (publisher[0]) {
        strcat(out, " (");
        strcat(out, publisher);
        strcat(out, ")");
    }
}

void ShowVersion()
{
    char product[4 * EXPANDED_SIZE];
    ProductName(product);
    strcat(product, "\n");
    PlatformWriteOutput(product);
}

void ShowInfo()
{
    static char text[8 * EXPANDED_SIZE];
    char product[4 * EXPANDED_SIZE], line[LINE_SIZE], folder[PATH_SIZE] = "", number[16];
    ProductName(product);
    EachEntry(CountEntry);
    /* the folder the command line gives, else the script's first own text */
    if (runOptions.target[0]) {
        strcpy(folder, destinationFolder);
    } else if (ScriptLine("SetDestination", line) && GetToken(line, 1)[0] != '$' &&
               CheckDestination(GetToken(line, 1), DESTINATION_FORM, folder) == DESTINATION_TAKEN &&
               MakeFullFolderPath(destinationFolder, folder)) {
        strcpy(folder, destinationFolder);
    } else {
        folder[0] = 0;
    }
    PlatformShowPath(folder);
    strcpy(text, TEXT_INFO_PRODUCT);
    strcat(text, product);
    strcat(text, TEXT_INFO_FILES);
    FormatNumber(number, (long)infoFiles);
    strcat(text, number);
    strcat(text, TEXT_INFO_SIZE);
    FormatNumber(number, (long)infoKilobytes);
    strcat(text, number);
    strcat(text, TEXT_INFO_KIB TEXT_INFO_FOLDER);
    strcat(text, folder[0] ? folder : TEXT_INFO_NO_FOLDER);
    strcat(text, "\n");
    PlatformWriteOutput(text);
}
