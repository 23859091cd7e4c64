/*
 * Fuzz target: the install script, as the module gets it and runs it. An
 * input that holds an archive marker is an installer file: its script is
 * loaded from the archive comment (stored or compressed) as at start-up;
 * any other input is the script's text. The script then runs from its
 * start line with the system actions stood in for (script_stubs.cpp), and
 * every line is read again through the tokenizer and the operand reader.
 */
#include <setjmp.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "archive/headers.h"
#include "archive/stream.h"
#include "extract/masks.h"
#include "fuzz/quiet_host.h"
#include "fuzz/sandbox.h"
#include "fuzz/script_stubs.h"
#include "integrity/crc.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/run_state.h"
#include "script/install_state.h"
#include "script/script.h"
#include "script/tokens.h"
#include "unpack/decoder_state.h"
#include "unpack/packed_stream.h"

namespace {

jmp_buf runEnd;

void EndRun(int)
{
    longjmp(runEnd, 1);
}
const CoreHost scriptHost = fuzz::QuietHost(EndRun, 0);

std::string archivePath;

/* Every line again: each token fits its slot, each operand evaluates. */
void ReadEveryLine()
{
    char line[LINE_SIZE];
    scriptPos = 0;
    for (int lines = 0; lines < 4096 && ReadLine(line); lines++) {
        fuzz::Require(strlen(line) < LINE_SIZE, "a line longer than its buffer");
        for (int n = 0; n < 8; n++) {
            int cut = 0;
            char *token = TakeToken(line, n, &cut);
            fuzz::Require(strlen(token) < EXPANDED_SIZE, "a token longer than its slot", line);
            EvaluateOperand(0, token);
        }
    }
}

/* The script from an installer file, or the text itself; then the run.
   Plain locals only: FatalExit leaves through longjmp. */
void LoadAndRun(const uint8_t *data, size_t size, bool installer)
{
    if (installer) {
        strcpy(modulePath, fuzz::ModuleForm(archivePath).c_str());
        ArchiveStream = PlatformOpenFile(modulePath, "rb");
        if (ArchiveStream && LocateArchive())
            LoadScript();
    } else {
        SetScriptText((const char *)data, (uint32_t)size);
    }
    if (!InstallScript)
        return;
    RunScript();
    ReadEveryLine();
}

void ResetRun()
{
    ResetScriptState();
    ResetScriptStubs();
    strcpy(modulePath, "\\nowhere\\setup.exe");
}

bool HoldsMarker(const uint8_t *data, size_t size)
{
    for (size_t i = 0; i + MARKER_SIZE <= size; i++)
        if (memcmp(data + i, ArchiveMarker, MARKER_SIZE) == 0)
            return true;
    return false;
}

/* The stand-ins must be in place: a RemoveFile of a file that exists has
   to reach them and leave the file, and an Uninstaller must write nothing
   where the destination is. */
void ProveTheStandIns()
{
    std::string sentinel = fuzz::ProcessFolder() + "/sentinel";
    std::string folder = fuzz::ProcessFolder() + "/placed";
    fuzz::WriteBytes(sentinel, (const uint8_t *)"x", 1);
    fuzz::FreshFolder(folder);
    std::string script = "Setup\n{\nRemoveFile \"" + fuzz::ModuleForm(sentinel) + "\"\nSetDestination \"" +
                         fuzz::ModuleForm(folder) + "\"\nUninstaller Demo\n}\n";
    ResetRun();
    SetScriptText(script.c_str(), (uint32_t)script.size());
    RunScript();
    struct stat info;
    fuzz::Require(scriptStubs.removals == 1 && stat(sentinel.c_str(), &info) == 0,
                  "RemoveFile reached the file system: the link-time wraps are not in place");
    fuzz::Require(fuzz::ListTree(folder).empty(), "Uninstaller wrote into the destination");
    fuzz::RemoveTree(folder);
    ResetRun();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (archivePath.empty()) {
        InitCrcTable();
        coreHost = &scriptHost;
        archivePath = fuzz::ProcessFolder() + "/setup.exe";
        setenv("XDG_CONFIG_HOME", (fuzz::ProcessFolder() + "/config").c_str(), 1);
        UnpackWindow = (uint8_t *)malloc(WINDOW_SIZE);
        decoder.windowUsed = WINDOW_SIZE;
        decoder.inputBuffer = (uint8_t *)calloc(1, INPUT_BUFFER_SIZE);
        ProveTheStandIns();
    }
    bool installer = HoldsMarker(data, size);
    if (installer)
        fuzz::WriteBytes(archivePath, data, size);
    ResetRun();
    if (setjmp(runEnd) == 0)
        LoadAndRun(data, size, installer);
    if (ArchiveStream)
        CloseStream(ArchiveStream);
    ArchiveStream = 0;
    /* a run the core ended has freed the window */
    if (!UnpackWindow) {
        UnpackWindow = (uint8_t *)malloc(WINDOW_SIZE);
        decoder.windowUsed = WINDOW_SIZE;
    }
    ResetRun();
    return 0;
}
