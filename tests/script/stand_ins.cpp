#include "script/stand_ins.h"

#include <stdlib.h>
#include <string.h>

#include "extract/extract.h"
#include "extract/masks.h"
#include "extract/paths.h"
#include "record/journal.h"
#include "run/run_state.h"
#include "script/commands.h"
#include "script/install_state.h"
#include "script/script_host.h"
#include "script/script.h"
#include "script/tokens.h"
#include "support/test_host.h"

// The linker takes an ordinary definition in place of a weak one without reporting a duplicate.
#define WEAK __attribute__((weak))

StandInRecord standIns;

extern const ScriptHost standInHost;

void ResetStandIns()
{
    standIns = StandInRecord();
    ResetTestHost();
    ResetScriptState();
    scriptHost = &standInHost;
}

void RunScriptText(const char *text)
{
    // Only the script is replaced. Variables, recorded calls and settings stay, so a test can run
    // several scripts in a row. The text must not point into the old script, which is gone after
    // this line.
    free(InstallScript);
    SetScriptText(text, (uint32_t)strlen(text));
    RunScript();
}

static void Record(const std::string &call)
{
    standIns.calls.push_back(call);
}

/* The extraction driver and the decoder. */
WEAK int ExtractFiles()
{
    standIns.extractions++;
    if (standIns.onExtract)
        standIns.onExtract();
    // Read after the callback, so the callback can still decide the result.
    return standIns.extractWhole;
}

/* The module's undo acts on groups and the registry: the Linux layer's
   window system would come into the test with it. */
WEAK void UndoJournal(char *, size_t, const char *, const char *)
{
}

/* The run's log hands its file to the programs the run starts: the Linux
   layer's program starts would bring its window system into the test. */
WEAK void PlatformSetProgramOutput(FILE *)
{
}

WEAK void MakeFullPath(char *out, const char *path)
{
    // Copies the path as it is, without completing it. strncpy writes no terminating zero for 259
    // characters or more, so the next line adds it; out needs room for 260 bytes.
    strncpy(out, path, 259);
    out[259] = 0;
}

/* The dialog side, through the script's host table: each command and
   action is recorded. */
namespace {

void AbortDialogs(HWND)
{
    Record("AbortDialogs");
}

void RunProgram(const char *commandLine, int wait)
{
    Record("RunProgram " + std::to_string(wait) + " " + commandLine);
}

void RunWhileBusy(HWND, HWND, void (*work)())
{
    work();
}

/* The field's text names the folder the browser opens at; "chosen" goes
   into the field when browseChooses is set. */
void BrowseForDestination(HWND, const char *title, const char *keep, HWND field)
{
    std::string *typed = field ? &standIns.controlTexts[(int)((INT_PTR)field - 0x10000)] : 0;
    Record(std::string("Browse ") + title + (keep[0] ? std::string(" keeping ") + keep : "") +
           (typed ? " from " + *typed : ""));
    if (typed && standIns.browseChooses)
        *typed = "chosen";
}

void RecordCommand(const char *name, BlockContext *block)
{
    Record(std::string(name) + " " + block->argument);
}

#define STAND_IN_COMMAND(name) \
    void name(BlockContext *block) { RecordCommand(#name, block); }
SCRIPT_COMMAND_ROWS(SCRIPT_NO_ROW, STAND_IN_COMMAND)

} // namespace

const ScriptHost standInHost = {
    {SCRIPT_COMMAND_ROWS(SCRIPT_NO_ROW, SCRIPT_HOSTED_ROUTINE)},
    0, RunWhileBusy, RunProgram, BrowseForDestination, AbortDialogs,
};

/* The window system and the registry, as they answer without any window. */
WEAK HWND GetDlgItem(HWND window, int id) { return window ? (HWND)(INT_PTR)(0x10000 + id) : 0; }
WEAK LRESULT SendMessageA(HWND control, UINT message, WPARAM size, LPARAM buffer)
{
    int id = (int)((INT_PTR)control - 0x10000);
    auto found = standIns.controlTexts.find(id);
    if (found == standIns.controlTexts.end())
        return 0;
    if (message == WM_GETTEXTLENGTH)
        return (LRESULT)found->second.size();
    if (message == WM_GETTEXT && size > 0) {
        // size counts the terminating zero: with a size of 10 at most 9 characters are copied, and
        // the result is the length copied, without the zero.
        strncpy((char *)buffer, found->second.c_str(), size - 1);
        ((char *)buffer)[size - 1] = 0;
        return (LRESULT)strlen((char *)buffer);
    }
    return 0;
}
WEAK BOOL CheckDlgButton(HWND, int, UINT) { return FALSE; }
WEAK UINT IsDlgButtonChecked(HWND, int) { return 0; }
WEAK BOOL EndDialog(HWND, INT_PTR) { Record("EndDialog"); return TRUE; }
WEAK BOOL DestroyWindow(HWND) { Record("DestroyWindow"); return TRUE; }
// A nonzero result means failure, so every key looks absent and the output parameters stay
// untouched.
WEAK LONG RegOpenKeyExA(HKEY, LPCSTR, DWORD, REGSAM, PHKEY) { return 2; }
WEAK LONG RegQueryValueExA(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) { return 2; }
WEAK LONG RegCloseKey(HKEY) { return 0; }
WEAK DWORD GetTempPathA(DWORD size, LPSTR buffer)
{
    strncpy(buffer, "\\tmp", size);
    // The length of "\tmp" without its terminating zero; the buffer needs at least 5 bytes to hold
    // both.
    return 4;
}

/* One script resource, present while standIns.hasResource is set. */
WEAK HRSRC FindResourceA(HMODULE, LPCSTR name, LPCSTR type)
{
    // The name is compared as text but the type as a pointer, since RT_RCDATA is a number in
    // pointer form.
    if (!standIns.hasResource || strcmp(name, SCRIPT_RESOURCE_NAME) != 0 || type != RT_RCDATA)
        return 0;
    return (HRSRC)&standIns.resource;
}
WEAK HGLOBAL LoadResource(HMODULE, HRSRC found) { return (HGLOBAL)found; }
WEAK LPVOID LockResource(HGLOBAL data) { return (LPVOID)((std::string *)data)->data(); }
WEAK DWORD SizeofResource(HMODULE, HRSRC found) { return (DWORD)((std::string *)found)->size(); }
