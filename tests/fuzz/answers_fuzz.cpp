/*
 * Fuzz target: the headless driver's answers file (QEL_ANSWERS), read by
 * HeadlessAddAnswers and carried out on the module's own dialogs. The
 * dialogs its "dialog NAME" lines name are opened in turn (Destination when
 * it names none); a button other than OK and Cancel opens the folder
 * browser, and a message box follows each dialog, so that every verb meets
 * what it acts on. A run the driver ends (an answer that does not fit)
 * returns here instead of leaving the process.
 */
#include <setjmp.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/dialog_names.h"
#include "platform/linux/headless.h"
#include "platform/platform.h"

extern "C" [[noreturn]] void __real_exit(int code);

namespace {

jmp_buf runEnd;
int armed;

INT_PTR CALLBACK AnswerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_COMMAND)
        return message == WM_INITDIALOG;
    int id = LOWORD(wParam);
    if (id == IDOK || id == IDCANCEL) {
        EndDialog(dialog, id);
    } else if (HIWORD(wParam) == BN_CLICKED) {
        char chosen[MAX_PATH];
        BROWSEINFOA info;
        memset(&info, 0, sizeof info);
        info.hwndOwner = dialog;
        info.pszDisplayName = chosen;
        info.lpszTitle = "Choose";
        PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
        char path[MAX_PATH];
        if (list && SHGetPathFromIDListA(list, path))
            SetDlgItemTextA(dialog, 101, path);
        free(list);
    }
    return TRUE;
}

/* Plain locals only: the driver's end leaves through longjmp. */
void RunDialogs(const std::vector<std::string> *names)
{
    for (size_t i = 0; i < names->size() && HeadlessPendingAnswers() > 0; i++) {
        DialogBoxParamA(0, (*names)[i].c_str(), 0, AnswerProc, 0);
        if (HeadlessPendingAnswers() > 0)
            MessageBoxA(0, "Go on?", "Question", MB_OKCANCEL);
    }
}

} // namespace

/* The driver ends a run it cannot go on with by exit(): back to the target. */
extern "C" void __wrap_exit(int code)
{
    if (armed) {
        armed = 0;
        longjmp(runEnd, 1);
    }
    __real_exit(code);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    text = text.substr(0, strnlen(text.c_str(), text.size()));
    std::vector<std::string> names = fuzz::NamedDialogs(text);
    HeadlessReset();
    HeadlessAddAnswers(text.c_str());
    armed = 1;
    if (setjmp(runEnd) == 0)
        RunDialogs(&names);
    armed = 0;
    HeadlessReset();
    return 0;
}
