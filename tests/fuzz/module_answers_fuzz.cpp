/*
 * Fuzz target: the answers file the installer carries out itself
 * (/ANSWERS=FILE, src/ui/answers.cpp), on the module's own dialogs. The
 * dialogs its "dialog NAME" lines name are opened in turn (Destination when
 * it names none), each with the answer timer the main window runs; a
 * button other than OK and Cancel asks for a folder as the script's
 * BrowseDestination does. An input whose first line is "# silent" runs as
 * with /S. A run the answers end (FatalExit, or the window system's driver
 * with nothing to answer) returns here instead of leaving the process.
 */
#include <setjmp.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/dialog_names.h"
#include "fuzz/quiet_host.h"
#include "fuzz/sandbox.h"
#include "platform/linux/headless.h"
#include "platform/platform.h"
#include "run/host.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "ui/answers.h"
#include "ui/dialogs.h"
#include "ui/system_actions.h"

extern "C" [[noreturn]] void __real_exit(int code);

namespace {

enum { SILENT_ANSWER = WM_APP + 1 }; /* what AnswerDialogSilently posts */

jmp_buf runEnd;
int armed;
char *openName; /* the open dialog's name copy: a run that ends leaves it to the target */
int loading;    /* LoadAnswers runs */
void *answersText;

[[noreturn]] void EndRun()
{
    armed = 0;
    longjmp(runEnd, 1);
}

void EndProcess(int)
{
    EndRun();
}
const CoreHost answersHost = fuzz::QuietHost(EndProcess, 0);

void EndAnswered(HWND dialog, int id)
{
    ReleaseDialogName(dialog);
    openName = 0;
    currentDialog = 0;
    EndDialog(dialog, id);
}

INT_PTR CALLBACK AnswerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
        currentDialog = dialog;
        SetTimer(dialog, ANSWER_TIMER_ID, ANSWER_PERIOD, 0);
        return TRUE;
    case WM_TIMER:
        if (wParam == ANSWER_TIMER_ID)
            AnswerStep();
        return TRUE;
    case SILENT_ANSWER:
        EndAnswered(dialog, (int)LOWORD(wParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndAnswered(dialog, LOWORD(wParam));
        else if (HIWORD(wParam) == BN_CLICKED)
            BrowseForDestination(dialog, "Choose", "", 0);
        return TRUE;
    }
    return FALSE;
}

/* Plain locals only: the end of a run leaves through longjmp. */
void RunDialogs(const std::vector<std::string> *names)
{
    loading = 1;
    int loaded = LoadAnswers();
    loading = 0;
    if (!loaded)
        return;
    for (size_t i = 0; i < names->size() && AnswersPending(); i++) {
        openName = CopyDialogName((*names)[i].c_str(), DIALOG_BY_SCRIPT);
        if (DialogBoxParamA(0, openName, 0, AnswerProc, (LPARAM)openName) == -1)
            free(openName);
        openName = 0;
    }
}

std::string answersFile;

} // namespace

/* The installer reads its answers file once and keeps its text to the end;
   the target reads one for every input, so it frees each text it had read
   (the one block LoadAnswers allocates, caught here). */
extern "C" void *__real_calloc(size_t count, size_t size);

extern "C" void *__wrap_calloc(size_t count, size_t size)
{
    void *block = __real_calloc(count, size);
    if (loading)
        answersText = block;
    return block;
}

/* The window system's driver ends a run it cannot answer by exit(). */
extern "C" void __wrap_exit(int code)
{
    if (armed)
        EndRun();
    __real_exit(code);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (answersFile.empty()) {
        answersFile = fuzz::ProcessFolder() + "/answers.txt";
        coreHost = &answersHost;
    }
    fuzz::WriteBytes(answersFile, data, size);
    std::string text((const char *)data, size);
    std::vector<std::string> names = fuzz::NamedDialogs(text);
    HeadlessReset();
    memset(&runOptions, 0, sizeof runOptions);
    runOptions.silent = text.compare(0, 9, "# silent\n") == 0;
    strcpy(runOptions.answers, fuzz::ModuleForm(answersFile).c_str());
    destinationFolder[0] = 0;
    quitting = 0;
    armed = 1;
    if (setjmp(runEnd) == 0)
        RunDialogs(&names);
    armed = 0;
    free(openName);
    openName = 0;
    free(answersText);
    answersText = 0;
    currentDialog = 0;
    passwordDialog = 0;
    HeadlessReset();
    return 0;
}
