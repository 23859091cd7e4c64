/*
 * The fuzz build's stand-ins for everything an install script reaches
 * beyond the interpreter: the dialogs (a dialog "opens" by running its
 * initialisation block and then its OK block, as a user pressing OK would;
 * nested at most a few deep), program groups, registry values, started
 * programs, the folder browser, the uninstaller and the extraction. They are strong
 * definitions: should the real object of one be linked in as well, the link
 * fails rather than let a fuzzed script act on the system. The few file
 * routines of the layer it reaches (RemoveFile, the destination's check)
 * are wrapped at link time (see CMakeLists.txt); the target proves it.
 */
#include "fuzz/script_stubs.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <deque>

#include "extract/extract.h"
#include "fuzz/sandbox.h"
#include "record/journal.h"
#include "run/run_state.h"
#include "script/interpreter.h"
#include "script/script_host.h"
#include "script/tokens.h"
#include "ui/dialogs.h"
#include "ui/system_actions.h"

ScriptStubRecord scriptStubs;

namespace {

/* Fake dialogs are numbers the window system knows as no window, so its
   routines answer for them as for a window that is gone. */
enum { MOST_NESTED = 4, FAKE_BASE = 0x7000 };

struct FakeDialog {
    std::string name;
    bool open;
};
std::deque<FakeDialog> dialogs; /* names stay where they are as dialogs are added */
int nested;

HWND FakeHandle(size_t index)
{
    return (HWND)(INT_PTR)(FAKE_BASE + index);
}

FakeDialog *FakeOf(HWND dialog)
{
    size_t index = (size_t)((INT_PTR)dialog - FAKE_BASE);
    return dialog && index < dialogs.size() ? &dialogs[index] : nullptr;
}

void Count(const char *)
{
    scriptStubs.actions++;
}

} // namespace

static const ScriptHost *StubScriptHost();

void ResetScriptStubs()
{
    dialogs.clear();
    nested = 0;
    scriptStubs = ScriptStubRecord();
    scriptHost = StubScriptHost();
}

/* The dialog side. Weak: the module's own dialog code, which other parts
   of the module library pull in, defines it too. */
__attribute__((weak)) HWND currentDialog;

namespace {

void OpenDialog(BlockContext *block)
{
    if (nested >= MOST_NESTED || quitting)
        return;
    dialogs.push_back({GetToken(block->line, 1), true});
    HWND dialog = FakeHandle(dialogs.size() - 1);
    nested++;
    scriptStubs.dialogs++;
    if (RunDialogBlock(dialog, 0) && FakeOf(dialog)->open && !quitting)
        RunDialogBlock(dialog, IDOK);
    FakeOf(dialog)->open = false;
    nested--;
}

void CloseDialog(BlockContext *block)
{
    if (FakeDialog *d = FakeOf(block->window))
        d->open = false;
    block->window = 0;
}

} // namespace

/* What the real dialog blocks' lookup asks of the dialogs. */
char *AttachedDialogName(HWND dialog)
{
    FakeDialog *d = FakeOf(dialog);
    return d && d->open ? (char *)d->name.c_str() : nullptr;
}

char *CopyDialogName(const char *name, int)
{
    return strdup(name);
}

int DialogNameKind(const char *)
{
    return DIALOG_BY_SCRIPT;
}

void ReleaseDialogName(HWND dialog)
{
    if (FakeDialog *d = FakeOf(dialog))
        d->open = false;
}

void StopFade() {}
/* nothing the fuzzed script does is taken back: the sandbox goes whole */
void UndoJournal(char *, size_t, const char *, const char *) {}
void DeleteFonts() {}

namespace {

void FadeText(BlockContext *) { Count("FadeText"); }
void SetFont(BlockContext *) { Count("SetFont"); }
void SetText(BlockContext *) { Count("SetText"); }
void SetBackground(BlockContext *) { Count("SetBackground"); }
void Enable(BlockContext *) { Count("Enable"); }
void Disable(BlockContext *) { Count("Disable"); }

/* Program groups, the registry, programs, the folder browser. */
void NewGroup(BlockContext *) { Count("NewGroup"); }
void GroupCommand(BlockContext *) { Count("GroupCommand"); }
void AddGroupItem(BlockContext *) { Count("AddGroupItem"); }
void SetRegistryValue(BlockContext *) { Count("SetRegistryValue"); }
void RunProgram(const char *commandLine, int)
{
    scriptStubs.actions++;
    fuzz::Require(strlen(commandLine) < EXPANDED_SIZE, "a command line longer than a token", commandLine);
}
void BrowseForDestination(HWND, const char *, const char *, HWND) { Count("BrowseForDestination"); }

/* The uninstaller and its record. */
void Uninstaller(BlockContext *) { Count("Uninstaller"); }

void AbortDialogs(HWND window)
{
    if (FakeDialog *d = FakeOf(window))
        d->open = false;
}

void RunWhileBusy(HWND, HWND, void (*work)())
{
    work();
}

const ScriptHost stubHost = {
    {SCRIPT_COMMAND_ROWS(SCRIPT_NO_ROW, SCRIPT_HOSTED_ROUTINE)},
    0, RunWhileBusy, RunProgram, BrowseForDestination, AbortDialogs,
};

} // namespace

int SendGroupCommand(const char *)
{
    scriptStubs.actions++;
    return 0;
}

/* The extraction: only that it was asked for. */
int ExtractFiles()
{
    scriptStubs.extractions++;
    return 1;
}

/* The file routines of the layer, wrapped: nothing is removed or probed. */
extern "C" int __wrap__Z18PlatformRemoveFilePKc(const char *)
{
    scriptStubs.removals++;
    return -1;
}

extern "C" int __wrap__Z18PlatformCanWriteInPKc(const char *path)
{
    scriptStubs.probes++;
    return path[0] != 0;
}

extern "C" int __wrap__Z18PlatformMakeFolderPKc(const char *)
{
    scriptStubs.probes++;
    errno = EACCES;
    return -1;
}

static const ScriptHost *StubScriptHost()
{
    return &stubHost;
}
