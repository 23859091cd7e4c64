#include "fuzz/core_run.h"

#include <limits.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume_record.h"
#include "extract/extract.h"
#include "extract/masks.h"
#include "extract/release.h"
#include "fuzz/sandbox.h"
#include "integrity/crc.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/run_state.h"
#include "script/script.h"
#include "unpack/decoder_state.h"
#include "unpack/packed_stream.h"

namespace fuzz {

/* The run in progress: what the host saw, where it may write. */
static CoreOutcome outcome;
static const char *givenPassword;
static int volumeRetries;
static std::string destReal; /* the destination, resolved */
static jmp_buf runEnd;        /* where FatalExit's last act returns to */

/* Messages that would be asked again and again (a missing or damaged
   volume) are answered "try again" once, then cannot be shown, which ends
   the run; a write error cannot be shown (it ends with code 5); every
   other message is answered OK, as a user who goes on would. */
static int AnswerMessage(const char *name)
{
    outcome.messages++;
    if (strcmp(name, DIALOG_HEADER_ERROR) == 0 || strcmp(name, DIALOG_TRUNCATED) == 0)
        outcome.damaged++;
    if (strcmp(name, DIALOG_NEXT_VOLUME) == 0 || strcmp(name, DIALOG_DAMAGED_VOLUME) == 0 ||
        strcmp(name, DIALOG_NOT_A_VOLUME) == 0)
        return volumeRetries++ < 1 ? ANSWER_RETRY : ANSWER_NONE;
    if (strcmp(name, DIALOG_WRITE_ERROR) == 0)
        return ANSWER_NONE;
    return ANSWER_GO_ON;
}

/* The password once; asked again after a wrong one, the user declines. */
static int AnswerPassword()
{
    if (outcome.passwords++ > 0 || !givenPassword[0])
        return PASSWORD_DECLINED;
    strncpy(passwordBuffer, givenPassword, PASSWORD_SIZE - 1);
    passwordBuffer[PASSWORD_SIZE - 1] = 0;
    return PASSWORD_GIVEN;
}

static void ShowFatal(int)
{
}

/* The core has released the run: back to RunInstallerCore. */
static void EndRun(int exitCode)
{
    outcome.fatal = 1;
    outcome.status = exitCode;
    longjmp(runEnd, 1);
}

/* The core's own output, then proof of where the file really is. */
static int CreateInDestination(char *path)
{
    Require(strncmp(path, destinationFolder, strlen(destinationFolder)) == 0,
            "an output path outside the destination folder", path);
    int created = CreateOutputFile(path);
    if (created == CREATED_FILE) {
        std::string real = PathOfDescriptor(fileno(OutputStream));
        Require(Inside(real, destReal) && real != destReal, "a file created outside the destination", real);
    }
    return created;
}

static int CreateFolderInDestination(char *path, uint32_t attributes)
{
    Require(strncmp(path, destinationFolder, strlen(destinationFolder)) == 0,
            "a folder path outside the destination folder", path);
    int made = CreateFolderEntry(path, attributes);
    if (made == 0) {
        std::string host = HostForm(path);
        Require(Inside(host, destReal), "a folder created outside the destination", host);
    }
    return made;
}

static void ShowNoProgress(const char *)
{
}

/* A file kept is where its path says, in the destination. */
static void CheckEntryDone(const char *path, int what)
{
    if (what != ENTRY_WRITTEN && what != ENTRY_REPLACED)
        return;
    std::string host = HostForm(path);
    /* a name ending in a separator names the file before it */
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    struct stat info;
    Require(stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode), "a file written is not where it says", host);
    Require(Inside(host, destReal), "a file kept outside the destination", host);
}

static const CoreHost fuzzHost = {
    AnswerMessage, AnswerPassword, ShowFatal, EndRun, CreateInDestination, CreateFolderInDestination,
    ShowNoProgress, CheckEntryDone, 0, 0, 0, 0,
};

/* The module's start-up and the Extract command, as far as the archive
   goes. Plain locals only: FatalExit leaves through longjmp. */
static void RunSequence(const char *archivePath, const char *destination, bool loadScript)
{
    ResetCoreState();
    exitStatus = 0;
    quitting = 0;
    strncpy(modulePath, archivePath, PATH_SIZE - 1);
    modulePath[PATH_SIZE - 1] = 0;
    ArchiveStream = PlatformOpenFile(modulePath, "rb");
    if (!ArchiveStream)
        return;
    outcome.located = LocateArchive();
    if (!outcome.located)
        return;
    outcome.intact = VolumeIntact();
    UnpackWindow = (uint8_t *)malloc(WINDOW_SIZE);
    decoder.windowUsed = WINDOW_SIZE;
    decoder.inputBuffer = (uint8_t *)calloc(1, INPUT_BUFFER_SIZE);
    Require(UnpackWindow && decoder.inputBuffer, "out of memory");
    if (loadScript) {
        LoadScript();
        free(InstallScript);
        InstallScript = 0;
        scriptLength = 0;
    }
    strncpy(destinationFolder, destination, PATH_SIZE - 1);
    destinationFolder[PATH_SIZE - 1] = 0;
    AddIncludeMask("*.*");
    outcome.whole = ExtractFiles();
    outcome.status = exitStatus;
}

CoreOutcome RunInstallerCore(const std::string &first, const std::string &dest, const CoreRunOptions &options)
{
    static bool started;
    if (!started) {
        InitCrcTable();
        started = true;
    }
    FreshFolder(dest);
    char resolved[PATH_MAX];
    Require(realpath(dest.c_str(), resolved) != nullptr, "cannot resolve", dest);
    destReal = resolved;
    std::string archive = ModuleForm(first);
    std::string destination = ModuleForm(destReal) + "\\";
    Require(archive.size() < PATH_SIZE && destination.size() < PATH_SIZE, "the sandbox's paths are too long");

    outcome = CoreOutcome();
    givenPassword = options.password;
    volumeRetries = 0;
    const CoreHost *before = coreHost;
    coreHost = &fuzzHost;
    if (setjmp(runEnd) == 0)
        RunSequence(archive.c_str(), destination.c_str(), options.loadScript);
    coreHost = before;
    ReleaseRun(RELEASE_BUFFERS | RELEASE_STREAMS);
    free(decoder.inputBuffer);
    decoder.inputBuffer = 0;
    free(InstallScript);
    InstallScript = 0;
    scriptLength = 0;
    Require(OutputStream == nullptr, "an output file left open");
    return outcome;
}

} // namespace fuzz
