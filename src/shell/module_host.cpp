/*
 * The installer module as the core's host: messages are its dialogs, the
 * password is asked for in its own dialog, files are written where the
 * script's destination says.
 */
#include "shell/module_host.h"

#include <string.h>

#include "archive/entry.h"
#include "extract/extract.h"
#include "record/install_record.h"
#include "record/journal.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/messages.h"
#include "run/run_log.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "script/install_state.h"
#include "script/language.h"
#include "script/script_host.h"
#include "ui/extraction_progress.h"
#include "ui/message_box.h"
#include "ui/named_dialog.h"
#include "ui/password_dialog.h"
#include "ui/script_commands.h"
#include "ui/system_actions.h"
#include "uninstall/uninstall.h"

/* Appends text to the message, cut at its end rather than past it. */
static void Append(char *message, size_t size, const char *text)
{
    size_t used = strlen(message);
    size_t length = strlen(text);
    if (length > size - 1 - used)
        length = size - 1 - used;
    memcpy(message + used, text, length);
    message[used + length] = 0;
}

/* A start-up message the script may give in the user's language
   (run/messages.h names them): its text there, else text. */
static void ShowNamedMessage(const char *name, const char *text)
{
    const char *given = ScriptMessage(name);
    ShowStartupMessage(given ? given : text);
}

/* A failed volume change that no dialog reports: a message box with the
   volume's path and what to do, in the style of the start-up messages. */
static void ShowVolumeMessage(int messageNumber)
{
    static char message[PATH_SIZE + 256];
    const char *before = TEXT_NO_CONTINUATION_BEFORE;
    const char *after = TEXT_NO_CONTINUATION_AFTER;
    const char *name = MESSAGE_NO_CONTINUATION_NAME;
    if (messageNumber == MESSAGE_NO_VOLUME_NAME) {
        before = TEXT_NO_VOLUME_NAME_BEFORE;
        after = TEXT_NO_VOLUME_NAME_AFTER;
        name = MESSAGE_NO_VOLUME_NAME_NAME;
    } else if (messageNumber == MESSAGE_NOT_A_VOLUME) {
        before = TEXT_NOT_A_VOLUME_BEFORE;
        after = TEXT_NOT_A_VOLUME_AFTER;
        name = MESSAGE_NOT_A_VOLUME_NAME;
    } else if (messageNumber == MESSAGE_DAMAGED_VOLUME) {
        before = TEXT_DAMAGED_VOLUME_BEFORE;
        after = TEXT_DAMAGED_VOLUME_AFTER;
        name = MESSAGE_DAMAGED_VOLUME_NAME;
    }
    char shown[PATH_SIZE];
    strcpy(shown, modulePath);
    PlatformShowPath(shown);
    message[0] = 0;
    Append(message, sizeof message, before);
    Append(message, sizeof message, shown);
    Append(message, sizeof message, after);
    ShowNamedMessage(name, message);
}

/* 8: the out-of-memory dialog; 71 to 74: a message box naming the
   volume; 75: the start-up message of a damaged installer; 76: why the
   run cannot write what it must. */
static void ShowFatalMessage(int messageNumber)
{
    if (messageNumber == MESSAGE_END_DETAIL)
        ShowStartupMessage(runEndDetail);
    else if (messageNumber == MESSAGE_OUT_OF_MEMORY)
        OpenNamedDialog(DIALOG_OUT_OF_MEMORY);
    else if (messageNumber == MESSAGE_DAMAGED_ARCHIVE)
        ShowNamedMessage(MESSAGE_DAMAGED_INSTALLER_NAME, TEXT_DAMAGED_INSTALLER);
    else if (messageNumber >= MESSAGE_NO_VOLUME_NAME && messageNumber <= MESSAGE_DAMAGED_VOLUME)
        ShowVolumeMessage(messageNumber);
}

/* A fatal end, a Stop in a message about a file among them, undoes the
   installation; then the main window's end releases what only the module
   holds. */
static void EndModule(int exitCode)
{
    RollBackInstallation();
    EndRunReport(exitCode);
    if (mainWindow)
        DestroyWindow(mainWindow);
}

/* A line for the log, a path in it as users write paths; /CHECK prints
   its failures too. */
static void Report(const char *what, const char *path)
{
    char shown[PATH_SIZE];
    const char *text = 0;
    if (path) {
        strcpy(shown, path);
        PlatformShowPath(shown);
        text = shown;
    }
    LogLine(what, text);
    if (runOptions.check) {
        PlatformWriteOutput(what);
        if (text) {
            PlatformWriteOutput(": ");
            PlatformWriteOutput(text);
        }
        PlatformWriteOutput("\n");
    }
}

/* What a message is about, for the log. */
static void LogMessage(const char *name)
{
    if (!strcmp(name, DIALOG_NEXT_VOLUME) || !strcmp(name, DIALOG_NOT_A_VOLUME) || !strcmp(name, DIALOG_DAMAGED_VOLUME))
        Report(name, modulePath);
    else if (!strcmp(name, DIALOG_WRONG_PASSWORD))
        Report(name, entryState.entryName);
    else
        Report(name, 0);
}

/*
 * Messages are the module's dialogs. An unattended run cannot wait for a
 * volume to be put in place: those messages count as not shown, so the run
 * ends (code 7, or 2 for a damaged volume) instead of asking for ever.
 * Messages about single files are logged as the files' outcomes.
 */
static int ShowMessage(const char *name)
{
    int volume =
        !strcmp(name, DIALOG_NEXT_VOLUME) || !strcmp(name, DIALOG_NOT_A_VOLUME) || !strcmp(name, DIALOG_DAMAGED_VOLUME);
    if (!IsEntryFailureMessage(name))
        LogMessage(name);
    if (volume && runOptions.silent)
        return ANSWER_NONE;
    return OpenNamedDialog(name);
}

/* Nobody can type a password into a silent run. */
static int AskForRunPassword()
{
    if (runOptions.silent) {
        LogLine("password", "none can be asked for in a silent run; encrypted files are skipped");
        return PASSWORD_UNAVAILABLE;
    }
    return AskForPassword();
}

/* The log line of an entry's outcome. */
static const char *const outcomeWords[] = {
    "skipped (no password)", "written", "replaced",
    "failed (cannot be created)", "failed (cannot be written)", "failed (damaged)",
    "failed (unsafe name)", "failed (path too long)",
};

static void LogEntry(const char *path, int outcome)
{
    PlatformCheckInterrupt();
    if (outcome == ENTRY_WRITTEN || outcome == ENTRY_REPLACED)
        RecordFile(path, entryState.unpackedSize, entryState.fileCrc, outcome == ENTRY_REPLACED);
    if (outcome == ENTRY_WRITTEN || outcome == ENTRY_REPLACED)
        LogShownPath(outcomeWords[outcome], path);
    else
        Report(outcomeWords[outcome], path);
}

/* The name of the file being written goes into the script's control, as
   users write paths, and the progress bar moves. */
static void ShowEntryName(const char *entryName)
{
    PlatformCheckInterrupt();
    if (progressControl) {
        char shown[ENTRY_NAME_SIZE];
        strcpy(shown, entryName);
        PlatformShowPath(shown);
        SendMessageA(progressControl, WM_SETTEXT, 0, (LPARAM)shown);
    }
    /* the bar and the windows at their pace, not at every file's */
    ShowExtractionProgress(0);
}

/* The bar moves within long files too. */
static void ShowBytes(uint32_t)
{
    PlatformCheckInterrupt();
    ShowExtractionProgress(0);
}

/* The folders an entry's file or folder makes are recorded before they
   are made, for the uninstaller. */
static int CreateRecordedFile(char *path)
{
    BeginChange(1);
    RecordMissingFolders(path, 0);
    /* in the journal before its temporary file is made: what the journal
       cannot take (a full disk) is not made */
    if (!JournalFile(path, PlatformPathExists(path))) {
        errno = ENOSPC;
        return CREATED_NONE;
    }
    return CreateOutputFile(path);
}

static int CreateRecordedFolder(char *path, uint32_t attributes)
{
    BeginChange(1);
    RecordMissingFolders(path, 1);
    if (JournalBroken()) {
        errno = ENOSPC;
        return -1;
    }
    return CreateFolderEntry(path, attributes);
}

static const CoreHost moduleHost = {
    ShowMessage, AskForRunPassword, ShowFatalMessage, EndModule,
    CreateRecordedFile, CreateRecordedFolder, ShowEntryName, LogEntry, 0, ShowBytes, 0, 0,
};

/* /CHECK decodes and checks every entry and creates nothing. */
static int CreateNothing(char *)
{
    return CREATED_NOTHING;
}

static int CreateNoFolder(char *, uint32_t)
{
    return 0;
}

static const CoreHost checkingHost = {
    ShowMessage, AskForRunPassword, ShowFatalMessage, EndModule,
    CreateNothing, CreateNoFolder, ShowEntryName, LogEntry, 0, ShowBytes, 0, 0,
};

/* The script's dialogs, groups, registry values and programs are the
   module's dialogs and system actions; its Uninstaller is the module's. */
static const ScriptHost moduleScriptHost = {
    {SCRIPT_COMMAND_ROWS(SCRIPT_NO_ROW, SCRIPT_HOSTED_ROUTINE)},
    StartDialogs, RunWhileBusy, RunProgram, BrowseForDestination, AbortDialogs,
};

void UseModuleHost()
{
    coreHost = &moduleHost;
    scriptHost = &moduleScriptHost;
}

void UseModuleCheckHost()
{
    coreHost = &checkingHost;
}

void ShowStartupMessage(const char *text)
{
    ShowMessageBox(STARTUP_CAPTION, text, MB_ICONEXCLAMATION);
}

int IsEntryFailureMessage(const char *name)
{
    static const char *const names[] = {DIALOG_CANNOT_CREATE, DIALOG_WRITE_ERROR, DIALOG_CRC_ERROR,
                                        DIALOG_UNSAFE_NAME, DIALOG_PATH_TOO_LONG};
    for (const char *n : names)
        if (!strcmp(name, n))
            return 1;
    return 0;
}
