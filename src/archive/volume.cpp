#include "archive/volume.h"

#include <string.h>

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume_record.h"
#include "platform/platform.h"
#include "platform/common/ascii_case.h"
#include "platform/common/text_form.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/run_state.h"
#include "unpack/packed_stream.h"

const char ArchiveExtension[4] = "qel";
const char ExecutableExtension[4] = "exe";
const char VolumeStartNumber[3] = "00";

int NextVolumeName()
{
    size_t length = strlen(modulePath);
    /* the characters a path may still take: 259 in all */
    size_t room = PATH_CHARACTERS - TextCharacters(modulePath);
    char *dot = strrchr(modulePath, '.');
    if (!dot) {
        /* room for ".qel" */
        if (length + 4 >= PATH_SIZE || room < 4)
            return 0;
        modulePath[length] = '.';
        memcpy(modulePath + length + 1, ArchiveExtension, 4);
        dot = modulePath + length;
    } else if (CompareNoCase(dot + 1, ExecutableExtension) == 0) {
        memcpy(dot + 1, ArchiveExtension, 4);
    }
    /* an extension shorter than three characters gets the start number after its first */
    if ((size_t)(dot - modulePath) + 4 >= PATH_SIZE || TextCharacters(dot) + room < 4)
        return 0;
    if (dot[1] == 0)
        return 0;
    char *c2 = dot + 2;
    char *c3 = dot + 3;
    if (*c2 >= '0' && *c2 <= '9' && *c3 >= '0' && *c3 <= '9') {
        char *at = c3;
        (*at)++;
        while (*at == '9' + 1) {
            if (at - 1 == dot) {
                *at = 'A';
                break;
            }
            *at = '0';
            at--;
            (*at)++;
        }
    } else {
        c2[0] = VolumeStartNumber[0];
        c2[1] = VolumeStartNumber[1];
        c2[2] = 0;
    }
    return 1;
}

/* Cancel stops the installation as the script's Abort would. */
void AskForNextVolume()
{
    int answer = coreHost->showMessage(DIALOG_NEXT_VOLUME) & ANSWER_BUTTONS;
    if (answer == ANSWER_NONE)
        FatalExit(MESSAGE_NONE, EXIT_NO_VOLUME);
    if (answer == ANSWER_STOP)
        FatalExit(MESSAGE_NONE, EXIT_ABORTED);
}

int OpenNextVolume()
{
    CloseStream(ArchiveStream);
    ArchiveStream = 0;
    packedStream.input = 0;
    if (!NextVolumeName())
        FatalExit(MESSAGE_NO_VOLUME_NAME, EXIT_NO_VOLUME);
    for (;;) {
        ArchiveStream = PlatformOpenFile(modulePath, "rb");
        if (!ArchiveStream) {
            AskForNextVolume();
            continue;
        }
        int located = LocateArchive();
        /* checked whole before any of its entries is written */
        if (located && VolumeIntact())
            break;
        CloseStream(ArchiveStream);
        ArchiveStream = 0;
        /* A wrong or damaged file in place of the volume: say so each time;
           if that cannot be shown, end rather than reopen it forever. */
        if (!located && !coreHost->showMessage(DIALOG_NOT_A_VOLUME))
            FatalExit(MESSAGE_NOT_A_VOLUME, EXIT_NO_VOLUME);
        if (located) {
            int answer = coreHost->showMessage(DIALOG_DAMAGED_VOLUME) & ANSWER_BUTTONS;
            if (answer == ANSWER_NONE)
                DamagedExit(MESSAGE_DAMAGED_VOLUME);
            if (answer == ANSWER_STOP)
                FatalExit(MESSAGE_NONE, EXIT_ABORTED);
        }
    }
    SeekStream(ArchiveStream, mainHeader.headerSize - mainHeaderBytesRead, SEEK_FROM_HERE);
    /* no header to continue from: nothing after it could be trusted */
    if (ReadFileHeader() <= 0)
        FatalExit(MESSAGE_NO_CONTINUATION, EXIT_NO_VOLUME);
    packedStream.continuesInNextVolume = (entryState.flags & ENTRY_CONTINUES) != 0;
    SeekStream(ArchiveStream, entryState.nextBlockPos - (ArchivePos)entryState.packedSize, SEEK_FROM_START);
    packedStream.packedLeft = entryState.firstData;
    packedStream.packedAfter = entryState.packedSize - entryState.firstData;
    packedStream.input = ArchiveStream;
    return 1;
}
