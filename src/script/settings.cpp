#include "script/commands.h"

#include <string.h>

#include "extract/destination.h"
#include "platform/common/text_form.h"
#include "run/host.h"
#include "run/messages.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "record/journal.h"
#include "script/script_host.h"
#include "script/text.h"
#include "script/tokens.h"

enum { BROWSE_TITLE_SIZE = 512 };

/*
 * Fills buffer (size bytes, holding the current value) from token 1: a "$"
 * reference reads the control's text, anything else is taken as it stands.
 * Returns 0 when the text would have to be cut: when it does not fit the
 * buffer or holds more than `characters` characters (the buffer is then
 * not to be used).
 */
static int TakeWholeText(BlockContext *block, char *buffer, int size, size_t characters)
{
    const char *token = GetWholeToken(block, 1);
    if (!token)
        return 0;
    if (token[0] == '$') {
        if (!ReadControlText(block, token, buffer, size, 1))
            return 0;
    } else if (strlen(token) < (size_t)size) {
        strcpy(buffer, token);
    } else {
        return 0;
    }
    return TextCharacters(buffer) <= characters;
}

/* Tells the user why the folder is refused; DestinationOk becomes 0. */
static void RefuseDestination(const char *message)
{
    coreHost->showMessage(message);
    SetVariable(DESTINATION_OK_VARIABLE, 0);
}

/*
 * SetDestination folder-or-$id: sets destinationFolder, ending it in a
 * backslash unless it is empty or ends in a backslash or a colon, and sets
 * DestinationOk. A folder that does not fit with its backslash is refused
 * with a message and leaves the destination unchanged; so is one from a
 * control (typed or chosen by the user) that is not a full path, or in
 * which no file can be made. The script's own text may be relative to the
 * current folder; empty is the current folder.
 */
void SetDestination(BlockContext *block)
{
    char folder[PATH_SIZE];
    strcpy(folder, destinationFolder);
    if (!TakeWholeText(block, folder, PATH_SIZE, PATH_CHARACTERS)) {
        RefuseDestination(DIALOG_DESTINATION_TOO_LONG);
        return;
    }
    int typed = block->argument[0] == '$';
    /* the command line's destination wins over the script's own */
    if (!typed && runOptions.target[0]) {
        SetVariable(DESTINATION_OK_VARIABLE, 1);
        return;
    }
    /* what the user typed is a path as the system's users write them */
    if (typed && !PlatformPathFromUser(folder, folder, PATH_SIZE)) {
        RefuseDestination(DIALOG_DESTINATION_TOO_LONG);
        return;
    }
    int verdict = CheckDestination(folder, typed ? DESTINATION_FROM_USER : DESTINATION_FORM, folder);
    if (verdict != DESTINATION_TAKEN) {
        RefuseDestination(DestinationMessage(verdict));
        return;
    }
    strcpy(destinationFolder, folder);
    SetVariable(DESTINATION_OK_VARIABLE, 1);
}

/*
 * BrowseDestination title-or-$id [folder] [$field]: lets the user pick the
 * destination, which ends in the product's folder when one is named; a
 * long title is only shortened, a cut folder name is not kept. With the
 * field the user types the folder in, the browser opens there and the
 * folder chosen goes into it; Cancel leaves it as the user typed it.
 */
void BrowseDestination(BlockContext *block)
{
    char title[BROWSE_TITLE_SIZE];
    title[0] = 0;
    if (block->argument[0] == '$')
        ReadControlText(block, block->argument, title, BROWSE_TITLE_SIZE, 0);
    else
        CopyBounded(title, sizeof title, block->argument);
    const char *keep = GetWholeToken(block, 2);
    const char *field = GetToken(block->line, 3);
    if (keep && keep[0] == '$') {
        field = keep;
        keep = "";
    }
    if (scriptHost->browseDestination)
        scriptHost->browseDestination(block->window, title, keep ? keep : "",
                                      field[0] == '$' ? GetDlgItem(block->window, ParseNumber(field + 1)) : 0);
}

/* SetPassword password-or-$id: the password for the entries extracted from
   now on; one longer than 127 characters is refused. */
void SetPassword(BlockContext *block)
{
    char password[PASSWORD_SIZE];
    volatile char *wipe = password;
    memcpy(password, passwordBuffer, PASSWORD_SIZE);
    if (TakeWholeText(block, password, PASSWORD_SIZE, PASSWORD_SIZE - 1))
        memcpy(passwordBuffer, password, PASSWORD_SIZE);
    for (int i = 0; i < PASSWORD_SIZE; i++)
        wipe[i] = 0;
}

/* SetArchivePath path-or-$id: what %%A expands to and where further volumes
   are looked for; the open archive is not reopened. */
void SetArchivePath(BlockContext *block)
{
    char path[PATH_SIZE];
    strcpy(path, modulePath);
    if (TakeWholeText(block, path, PATH_SIZE, PATH_CHARACTERS))
        strcpy(modulePath, path);
}

/* SetRollback 0 or 1: whether a run that fails, is stopped or interrupted
   is undone (1, the default). It counts until the installation's first
   change: a repair install, say, keeps what it wrote before a failure. */
void SetRollback(BlockContext *block)
{
    const char *value = GetWholeToken(block, 1);
    if (value)
        rollbackOff = !strcmp(value, "0");
}
