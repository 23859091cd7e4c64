/*
 * /CHECK and /LIST: the installer tests or lists its own archive instead of
 * running its script.
 */
#include "shell/check_list.h"

#include <string.h>

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume.h"
#include "extract/extract.h"
#include "extract/masks.h"
#include "run/messages.h"
#include "run/run_state.h"
#include "shell/module_host.h"
#include "unpack/packed_stream.h"

/* Decodes every entry and checks its CRC, writing nothing; the status is
   the run's, and a line says how it went. */
void CheckArchive()
{
    UseModuleCheckHost();
    AddIncludeMask("*.*");
    int whole = ExtractFiles();
    PlatformWriteOutput(whole ? TEXT_CHECK_INTACT "\n" : TEXT_CHECK_DAMAGED "\n");
}

/* The unsigned number right-aligned in a field of width characters. */
static void PutNumber(char *out, unsigned long n, int width)
{
    out[width] = 0;
    for (int i = width - 1; i >= 0; i--) {
        out[i] = n || i == width - 1 ? (char)('0' + n % 10) : ' ';
        n /= 10;
    }
}

/* One line an entry: its size and its name (a folder's ends in a backslash),
   across every volume. */
void ListArchive()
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
            char line[16 + ENTRY_NAME_MAX + 4];
            NormaliseAttributes();
            OemToCharA(entryState.entryName, entryState.entryName);
            PutNumber(line, entryState.unpackedSize, 12);
            strcat(line, "  ");
            strcat(line, entryState.entryName);
            strcat(line, IsDirectoryAttribute(entryState.attributes) ? "\\\n" : "\n");
            PlatformWriteOutput(line);
        }
        continues = (entryState.flags & ENTRY_CONTINUES) != 0;
        SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
    }
}
