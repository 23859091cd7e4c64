#include "host.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "archive/entry.h"
#include "archive/stream.h"
#include "existing_files.h"
#include "extract/extract.h"
#include "extract/masks.h"
#include "extract_progress.h"
#include "pack/entry_names.h"
#include "pack/fast_crc.h"
#include "password_input.h"
#include "platform/linux/host_path.h"
#include "progress.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/run_state.h"
#include "salvage.h"
#include "tool.h"
#include "unpack/audio_lanes.h"

HostReport hostReport;
static bool passwordWasWrong; /* said once; nobody to ask again says no more */

/* The current entry's name as a Linux path. */
static std::string EntryName()
{
    char text[ENTRY_NAME_SIZE];
    std::strcpy(text, entryState.entryName);
    HostPathShown(text);
    return qel::Shown(text);
}

std::string CurrentVolumeName()
{
    char text[PATH_SIZE];
    std::strcpy(text, modulePath);
    HostPathShown(text);
    return text;
}

/* Asks to press Enter on the terminal once the text's request is met.
   False when there is no terminal or the input ends (Ctrl-D). */
static bool WaitForEnter(const std::string &text)
{
    if (!qel::CanAskOnTerminal())
        return false;
    TerminalUse hold(true);
    std::fprintf(stderr, "qel: %s and press Enter (Ctrl-D gives up): ", text.c_str());
    std::fflush(stderr);
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
    }
    if (c == EOF) {
        std::clearerr(stdin);
        std::fputc('\n', stderr);
        return false;
    }
    return true;
}

/* Returns what the module's dialog would: 1 shown, 0 cannot be shown
   (which makes the caller end the run where the module would retry). */
static int ShowMessage(const char *name)
{
    std::string dialog = name;
    hostReport.messages++;
    if (dialog == DIALOG_HEADER_ERROR) {
        hostReport.damagedHeaders++;
        NoteDamagedHeader();
        if (entryState.entryName[0])
            Complain("damaged header (at \"" + EntryName() + "\"); the archive is damaged");
        else
            Complain("damaged main header; the archive is damaged");
    } else if (dialog == DIALOG_TRUNCATED) {
        hostReport.damagedHeaders++;
        Complain("the archive ends before its last entry does; it is truncated");
    } else if (dialog == DIALOG_WRONG_PASSWORD) {
        Complain(EntryName() + ": the password is wrong");
        passwordWasWrong = true;
    } else if (dialog == DIALOG_CRC_ERROR) {
        if (ArchiveStream && entryState.nextBlockPos > StreamLength(ArchiveStream))
            Complain(EntryName() + ": cut short, the archive ends inside it");
        else
            Complain(EntryName() + ": CRC error, the data is damaged");
    } else if (dialog == DIALOG_CANNOT_CREATE && entryState.unpackVersion != UNPACK_VERSION) {
        Complain(EntryName() + ": skipped, it is stored in a form this tool cannot read (unpack version " +
                 std::to_string(entryState.unpackVersion) + "); a newer qel is needed");
    } else if (dialog == DIALOG_CANNOT_CREATE) {
        Complain(EntryName() + ": cannot create the file (" + std::strerror(errno) +
                 "); check the destination folder and its rights");
    } else if (dialog == DIALOG_WRITE_ERROR) {
        Complain(EntryName() + ": cannot write (" + std::strerror(errno) +
                 "); free some space or choose another destination");
        return 0;
    } else if (dialog == DIALOG_UNSAFE_NAME) {
        Complain(EntryName() + (errno == ELOOP ? ": refused, a link in the destination would take it elsewhere"
                                               : ": refused, the name is unsafe (it is absolute or would leave "
                                                 "the destination folder, holds a control character or one "
                                                 "Windows refuses, names a device or ends in a dot or a blank)"));
    } else if (dialog == DIALOG_PATH_TOO_LONG) {
        Complain(EntryName() + ": refused, the output path is too long; choose a shorter destination");
    } else if (dialog == DIALOG_NEXT_VOLUME) {
        Complain("the next volume \"" + CurrentVolumeName() + "\" is missing");
        return WaitForEnter("put volume \"" + CurrentVolumeName() + "\" in place");
    } else if (dialog == DIALOG_DAMAGED_VOLUME) {
        hostReport.damagedHeaders++;
        Complain("the volume \"" + CurrentVolumeName() + "\" is damaged or incomplete");
        return WaitForEnter("put a good copy of \"" + CurrentVolumeName() + "\" in place");
    } else if (dialog == DIALOG_NOT_A_VOLUME) {
        Complain("\"" + CurrentVolumeName() + "\" is not the next volume of this archive");
        return WaitForEnter("put the right volume \"" + CurrentVolumeName() + "\" in place");
    } else if (dialog == DIALOG_OUT_OF_MEMORY) {
        Complain("out of memory");
    } else {
        Complain(dialog);
    }
    return 1;
}

/* A wrong file in place of a volume was named when it was met. */
static void ShowFatal(int messageNumber)
{
    if (messageNumber == MESSAGE_OUT_OF_MEMORY)
        ShowMessage(DIALOG_OUT_OF_MEMORY);
    else if (messageNumber == MESSAGE_NO_VOLUME_NAME)
        Complain("cannot name the volume after \"" + CurrentVolumeName() + "\": its path is too long");
    else if (messageNumber == MESSAGE_DAMAGED_VOLUME)
        Complain("cannot go on: the volume \"" + CurrentVolumeName() + "\" is damaged; obtain a fresh copy of it");
    else if (messageNumber == MESSAGE_DAMAGED_ARCHIVE)
        Complain("the archive is damaged or incomplete");
    else if (messageNumber == MESSAGE_NO_CONTINUATION)
        Complain("\"" + CurrentVolumeName() +
                 "\" holds no continuation of the archive; the volume is damaged or belongs to another archive");
}

/* The tool ends where the module would. */
static void EndProcess(int)
{
    std::fflush(stdout);
}

/* Asks on the terminal for the entry's password; an empty answer or the
   end of input skips the encrypted entries. Without a terminal nobody can
   be asked: they are skipped (exit code 1, as when the password is declined). */
static int AskForPassword()
{
    if (!qel::CanAskOnTerminal()) {
        if (!passwordWasWrong)
            Complain(EntryName() + " is encrypted: give the password with -p or --password-file; "
                                        "the encrypted entries are skipped");
        return PASSWORD_UNAVAILABLE;
    }
    std::optional<std::string> typed =
        qel::AskPassword("Password for \"" + EntryName() + "\" (Enter alone skips the encrypted entries): ", false);
    if (!typed || typed->empty()) {
        Complain("no password: the encrypted entries are skipped");
        return PASSWORD_DECLINED;
    }
    size_t length = typed->size() < PASSWORD_SIZE - 1 ? typed->size() : PASSWORD_SIZE - 1;
    std::memcpy(passwordBuffer, typed->data(), length);
    passwordBuffer[length] = 0;
    qel::WipeString(*typed);
    return PASSWORD_GIVEN;
}

/* qel t decodes and checks every entry it would write, and creates nothing. */
static int CreateNothing(char *)
{
    return CREATED_NOTHING;
}

static int CreateNoFolder(char *, uint32_t)
{
    return 0;
}

/* qel x's destination, made when the first entry needs it, so that a run
   that extracts nothing leaves no folder behind. */
static std::string destinationToMake;
static int destinationError; /* errno of the failed attempt, said once */

void MakeDestinationWhenNeeded(const std::string &folder)
{
    destinationToMake = folder;
    destinationError = 0;
}

/* False with errno set when the destination cannot be made. */
static bool MakeDestination()
{
    if (destinationError) {
        errno = destinationError;
        return false;
    }
    if (destinationToMake.empty())
        return true;
    std::error_code failed;
    std::filesystem::create_directories(destinationToMake, failed);
    if (failed) {
        destinationError = failed.value();
        Complain("cannot create \"" + destinationToMake + "\": " + failed.message());
        errno = destinationError;
        return false;
    }
    destinationToMake.clear();
    return true;
}

static int CreateOutput(char *path)
{
    return MakeDestination() ? CreateUnlessKept(path) : CREATED_NONE;
}

/* The masks of qel x's command line; null or empty: every entry. */
static qel::PathMasks *selection;

void SelectByMasks(qel::PathMasks *masks)
{
    selection = masks;
}

/* The entry's name (UTF-8, backslashes) as the masks see it. */
static int SelectEntry(const char *name)
{
    if (SalvageLeavesOut())
        return 0;
    if (!selection || selection->Empty())
        return 1;
    char text[ENTRY_NAME_SIZE];
    std::strcpy(text, name);
    for (char *p = text; *p; p++)
        if (*p == '\\')
            *p = '/';
    return selection->MatchesOrLiesIn(text);
}

static void ShowProgress(const char *entryName)
{
    ShowExtractProgress(entryName);
}

static int CreateFolder(char *path, uint32_t attributes)
{
    if (!MakeDestination())
        return -1;
    return CreateFolderEntry(path, attributes);
}

/* The tool's messages already say what failed. */
static void EntryDone(const char *, int outcome)
{
    NoteSalvagedEntry(outcome);
}

static const CoreHost extractHost = {
    ShowMessage, AskForPassword, ShowFatal, EndProcess,
    CreateOutput, CreateFolder, ShowProgress, EntryDone, DecodeAudioLanes, 0, qel::FastCrc, SelectEntry,
};

static const CoreHost testHost = {
    ShowMessage, AskForPassword, ShowFatal, EndProcess,
    CreateNothing, CreateNoFolder, ShowProgress, EntryDone, DecodeAudioLanes, 0, qel::FastCrc, SelectEntry,
};

void UseToolHost(bool testOnly)
{
    coreHost = testOnly ? &testHost : &extractHost;
}
