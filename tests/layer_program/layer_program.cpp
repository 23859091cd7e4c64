/*
 * A small program on the window-system calls the installer uses, built for
 * Windows and for our Linux layer alike. It drives its own dialogs from a
 * timer on its main window (posting clicks and keys as a user would) and
 * prints what it observes, so that the two builds can be compared line by
 * line.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "platform/platform.h"
#include "layer_ids.h"

// Runs a fixed script of window-system calls and prints what each one shows, one observation to a
// line. WinMain either opens a single dialog for a terminal mode or makes the full run, in which
// its modal calls open the dialogs one after another. While First and Second are open, a timer on
// the main window calls NextAction, which posts input or changes controls, and the dialog
// procedures report the effects through Say. They share the static handles and counters below: the
// handles tell NextAction which dialog is there, and step holds its place. The order of calls
// shapes the output.
static HWND mainWindow;
// Set by the dialogs' WM_INITDIALOG handlers; SecondProc puts its own back to 0 as it ends the
// dialog. Steps 0 and 2 of NextAction wait for a handle to appear, and step 10 waits for
// secondDialog to be 0 again.
static HWND firstDialog, secondDialog;
static int step, ticks, idles, cancels, tabs, arrowsSent;
static int destroySeen;
static int dialogColours; /* WM_CTLCOLORDLG messages the first dialog got for itself */

/* The first control-colour message each control of the first dialog sent. */
static const int colourIds[] = {ID_LABEL, ID_FRAME, ID_AGREE, ID_TRI, ID_OPEN, ID_LOCKED, ID_OFF, ID_PLAIN};
// Runs parallel to colourIds: entry i belongs to the control colourIds[i], and 0 means that
// control has sent no colour message yet.
static UINT colourSeen[sizeof colourIds / sizeof *colourIds];

// Finds the sender by comparing its handle with those of the listed controls, and fills only an
// entry that is still 0, so a later message of another kind cannot replace the first. Step 0
// clears the entries before its forced repaint, so messages from earlier painting do not count.
static void NoteColour(HWND dialog, UINT message, HWND control)
{
    for (unsigned i = 0; i < sizeof colourIds / sizeof *colourIds; i++)
        if (control == GetDlgItem(dialog, colourIds[i]) && !colourSeen[i])
            colourSeen[i] = message;
}

static HINSTANCE programInstance;

static void Say(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fputc('\n', stdout);
    // Flushed at each line, so the lines already printed are out if the run hangs or NextAction
    // leaves through ExitProcess.
    fflush(stdout);
}

/* The identifier of the first dialog's control that has the focus, 0 for none of them. */
static int FocusId(HWND dialog)
{
    static const int ids[] = {ID_AGREE, ID_TRI, ID_OPEN, IDOK, IDCANCEL, ID_LOCKED, ID_PLAIN, ID_LABEL, ID_FRAME};
    for (unsigned i = 0; i < sizeof ids / sizeof *ids; i++)
        if (GetFocus() == GetDlgItem(dialog, ids[i]))
            return ids[i];
    return 0;
}

/* One action per timer tick, each for the dialog that is open at that point. */
static void NextAction(void)
{
    // The limit covers the timer's whole life, not one step: ticks goes on counting after the last
    // step, until WinMain kills the timer. At 50 ms a tick, 200 ticks are about 10 seconds, and
    // the dialogs opened after First must finish within them too.
    if (++ticks > 200) {
        Say("stuck at step %d after %d ticks", step, ticks);
        ExitProcess(3);
    }
    // A case that breaks moves on to the next step; one that returns is tried again at the next
    // tick. Windows hands out WM_TIMER only when no posted message is waiting, so the input one
    // step posts is handled before the next step looks at its effect.
    switch (step) {
    case 0:
        if (!firstDialog)
            return;
        /* repainted at once, with the flags of the installer's text fade */
        memset(colourSeen, 0, sizeof colourSeen);
        // RDW_UPDATENOW paints before RedrawWindow returns, so the colour messages have already
        // gone through FirstProc when the next loop reads colourSeen.
        for (unsigned i = 0; i < sizeof colourIds / sizeof *colourIds; i++)
            RedrawWindow(GetDlgItem(firstDialog, colourIds[i]), 0, 0, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
        for (unsigned i = 0; i < sizeof colourIds / sizeof *colourIds; i++)
            Say("control %d asks for its colours with %s", colourIds[i],
                colourSeen[i] == WM_CTLCOLORBTN      ? "WM_CTLCOLORBTN"
                : colourSeen[i] == WM_CTLCOLORSTATIC ? "WM_CTLCOLORSTATIC"
                : colourSeen[i] == WM_CTLCOLOREDIT   ? "WM_CTLCOLOREDIT"
                                                     : "nothing");
        // Cleared just before the redraw, so only messages caused by it count. The report is
        // reduced to yes or no, because the number of messages may differ with the way the
        // painting is split up.
        dialogColours = 0;
        RedrawWindow(firstDialog, 0, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        Say("the dialog asks for its own colours with WM_CTLCOLORDLG: %d", dialogColours > 0);
        PostMessageA(GetDlgItem(firstDialog, ID_AGREE), BM_CLICK, 0, 0);
        PostMessageA(GetDlgItem(firstDialog, ID_TRI), BM_CLICK, 0, 0);
        // Clicked twice so that FirstProc reports the box after each click, which shows the order
        // in which its states follow one another.
        PostMessageA(GetDlgItem(firstDialog, ID_TRI), BM_CLICK, 0, 0);
        break;
    case 1:
        // CheckDlgButton sets the state without a click, so FirstProc prints nothing for it and
        // the state is read back here.
        CheckDlgButton(firstDialog, ID_AGREE, BST_INDETERMINATE);
        Say("First: box 101 set to 2 shows %d", (int)IsDlgButtonChecked(firstDialog, ID_AGREE));
        CheckDlgButton(firstDialog, ID_TRI, BST_INDETERMINATE);
        Say("First: box 102 set to 2 shows %d", (int)IsDlgButtonChecked(firstDialog, ID_TRI));
        /* mnemonics: typed to a button, with Alt, in either case, one that
           no control has, then the one of the Open button */
        Say("First: the keys a, Alt+a, M, z, then o");
        PostMessageA(GetFocus(), WM_CHAR, 'a', 0);
        PostMessageA(GetFocus(), WM_SYSCHAR, 'a', 0);
        PostMessageA(GetFocus(), WM_CHAR, 'M', 0);
        PostMessageA(GetFocus(), WM_CHAR, 'z', 0);
        // Has to be posted last: it leads FirstProc into the modal call for Second, and keys still
        // waiting behind it would be handled by that dialog's loop.
        PostMessageA(GetFocus(), WM_CHAR, 'o', 0);
        break;
    case 2:
        if (!secondDialog)
            return;
        Say("Second: setting the field's text, twice");
        SetDlgItemTextA(secondDialog, ID_FIELD, "abc");
        // The same text again, to show whether a set that changes nothing still notifies the
        // dialog.
        SetDlgItemTextA(secondDialog, ID_FIELD, "abc");
        {
            char small[3];
            // Three bytes hold two characters and the terminating NUL, so "abc" is cut to "ab" and
            // the count returned is 2.
            int got = GetDlgItemTextA(secondDialog, ID_FIELD, small, sizeof small);
            Say("Second: the field's text read into 3 bytes: \"%s\" (%d)", small, got);
            LONG_PTR before = SetWindowLongPtrA(secondDialog, GWLP_USERDATA, 42);
            // SetWindowLongPtrA returns the value it replaces, so this second call reads back the
            // 42 and leaves the user data at 0.
            LONG_PTR replaced = SetWindowLongPtrA(secondDialog, GWLP_USERDATA, 0);
            Say("Second: user data first %d, then %d", (int)before, (int)replaced);
        }
        Say("Second: setting the notes");
        SetDlgItemTextA(secondDialog, ID_NOTES, "line one\r\nline two");
        Say("Second: typing into the field");
        PostMessageA(GetDlgItem(secondDialog, ID_FIELD), WM_CHAR, 'x', 0);
        break;
    case 3: {
        /* The caret keys, each followed by a typed character, so the
           notifications show where the caret went. */
        HWND field = GetDlgItem(secondDialog, ID_FIELD);
        // The field holds four characters here: "abc" and the typed x. End and y make five, Home
        // and Delete take the first away, and Right and z make five again. Backspace at the start
        // finds nothing to remove, and Left cannot go further back, so w lands at the front and
        // the text ends at six characters. A typed value of 0 means the key is sent alone.
        static const struct {
            WPARAM key;
            char typed;
        } presses[] = {{VK_END, 'y'}, {VK_HOME, 0}, {VK_DELETE, 0}, {VK_RIGHT, 'z'},
                       {VK_HOME, VK_BACK}, {VK_LEFT, 'w'}};
        for (unsigned i = 0; i < sizeof presses / sizeof *presses; i++) {
            PostMessageA(field, WM_KEYDOWN, presses[i].key, 0);
            if (presses[i].typed)
                PostMessageA(field, WM_CHAR, (WPARAM)(unsigned char)presses[i].typed, 0);
        }
        break;
    }
    case 4: {
        HWND field = GetDlgItem(secondDialog, ID_FIELD);
        Say("Second: all selected, then Left");
        // Sent, not posted, so the selection exists before the two posted keys are handled. Left
        // drops the selection without deleting anything, so q is added to the six characters and
        // makes seven; had the selection stayed, q would have replaced them all.
        SendMessageA(field, EM_SETSEL, 0, -1);
        PostMessageA(field, WM_KEYDOWN, VK_LEFT, 0);
        PostMessageA(field, WM_CHAR, 'q', 0);
        break;
    }
    case 5:
        Say("Second: a limit of 7, then two more characters");
        // The text is already seven characters long, so the limit is reached before u and v
        // arrive. The steps before must keep that length, or this one no longer tests a full
        // field.
        SendMessageA(GetDlgItem(secondDialog, ID_FIELD), EM_LIMITTEXT, 7, 0);
        PostMessageA(GetDlgItem(secondDialog, ID_FIELD), WM_CHAR, 'u', 0);
        PostMessageA(GetDlgItem(secondDialog, ID_FIELD), WM_CHAR, 'v', 0);
        break;
    case 6: /* four Tabs, one a tick, go round to the field, which then has all its text selected */
        if (tabs == 0)
            Say("Second: Tab four times, then typing");
        // Goes to whatever has the focus at this tick. Four Tabs posted in one tick would all be
        // addressed to the same control, since GetFocus changes only once a Tab has been handled.
        PostMessageA(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        if (++tabs < 4)
            return;
        // Queued behind the fourth Tab, so the focus has moved, and the text is selected, before k
        // is handled.
        PostMessageA(GetDlgItem(secondDialog, ID_FIELD), WM_CHAR, 'k', 0);
        break;
    case 7: {
        HWND field = GetDlgItem(secondDialog, ID_FIELD);
        Say("Second: disabling the focused field");
        EnableWindow(field, FALSE);
        Say("Second: the focus is %s", GetFocus() == field ? "still on the field" : GetFocus() ? "elsewhere" : "nowhere");
        // Enabled and focused again by hand, so that the following steps start with the field
        // usable whatever the focus did above.
        EnableWindow(field, TRUE);
        SetFocus(field);
        break;
    }
    case 8:
        Say("Second: Enter with OK disabled");
        EnableWindow(GetDlgItem(secondDialog, IDOK), FALSE);
        PostMessageA(GetDlgItem(secondDialog, ID_FIELD), WM_KEYDOWN, VK_RETURN, 0);
        break;
    case 9:
        Say("Second: Escape with Cancel disabled");
        // OK is given back before Cancel is taken away, so each of the two keys meets just its own
        // button disabled.
        EnableWindow(GetDlgItem(secondDialog, IDOK), TRUE);
        EnableWindow(GetDlgItem(secondDialog, IDCANCEL), FALSE);
        PostMessageA(GetDlgItem(secondDialog, ID_FIELD), WM_KEYDOWN, VK_ESCAPE, 0);
        break;
    case 10: { /* the arrow keys, one a tick, from the control that has the focus again */
        static const WPARAM arrows[] = {VK_DOWN, VK_RIGHT, VK_UP, VK_UP, VK_LEFT, VK_UP, VK_UP, VK_UP, VK_DOWN, VK_UP, VK_UP};
        // SecondProc clears the handle only on an OK or Cancel command. If none arrives, this step
        // keeps returning until the tick limit ends the program.
        if (secondDialog)
            return;
        int id = FocusId(firstDialog);
        if (arrowsSent == 0)
            Say("First: after Second the focus is on %d", id);
        else
            Say("First: after arrow %d the focus is on %d", arrowsSent, id);
        // Tested after the report, so the last arrow's effect is printed as well: eleven arrows
        // give twelve reports, the first of them before any arrow. One arrow a tick lets GetFocus
        // follow each move.
        if (arrowsSent == sizeof arrows / sizeof *arrows)
            break;
        PostMessageA(GetFocus(), WM_KEYDOWN, arrows[arrowsSent++], 0);
        return;
    }
    case 11:
        Say("First: the close box with Cancel disabled");
        // FirstProc ends the dialog at its second Cancel command. With Cancel disabled the close
        // box should add none, which leaves the Escape of step 12 as the first and the close box
        // of step 13 as the second; a command counted here would close First one step early.
        EnableWindow(GetDlgItem(firstDialog, IDCANCEL), FALSE);
        PostMessageA(firstDialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case 12:
        Say("First: Escape with Cancel enabled again");
        EnableWindow(GetDlgItem(firstDialog, IDCANCEL), TRUE);
        PostMessageA(firstDialog, WM_KEYDOWN, VK_ESCAPE, 0);
        break;
    case 13:
        PostMessageA(firstDialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    default:
        return;
    }
    step++;
}

static INT_PTR CALLBACK SecondProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // Set before the field's text is changed below, because the field's notifications are
        // printed only while secondDialog is set. Those sent earlier, as the controls are made,
        // are passed over.
        secondDialog = dialog;
        Say("Second: init with %d, owned by First: %d", (int)lParam, GetParent(dialog) == firstDialog);
        Say("First enabled while Second runs: %d", IsWindowEnabled(firstDialog) != 0);
        Say("Second: setting the field's text while initialising");
        SetDlgItemTextA(dialog, ID_FIELD, "");
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == ID_NOTES) {
        // Only the two notifications about changed text are printed; the others from the notes are
        // taken without a word.
        if (HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == EN_UPDATE)
            Say("Second: notes notification 0x%x", HIWORD(wParam));
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == ID_FIELD && secondDialog) {
        char text[16];
        GetDlgItemTextA(dialog, ID_FIELD, text, sizeof text);
        Say("Second: field notification 0x%x, text \"%s\"", HIWORD(wParam), text);
        return TRUE;
    }
    // BN_CLICKED is 0, and the commands that Enter and Escape produce carry code 0 too, so they
    // pass this test just as a mouse click does.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        Say("Second: command %d", LOWORD(wParam));
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 11);
            secondDialog = 0;
        }
        return TRUE;
    }
    return FALSE;
}

static INT_PTR CALLBACK FirstProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        firstDialog = dialog;
        Say("First: init with %d, owner is the main window: %d", (int)lParam, GetParent(dialog) == mainWindow);
        return TRUE;
    }
    if (message == WM_CTLCOLORBTN || message == WM_CTLCOLORSTATIC || message == WM_CTLCOLOREDIT)
        NoteColour(dialog, message, (HWND)lParam);
    if (message == WM_CTLCOLORDLG && (HWND)lParam == dialog)
        dialogColours++;
    // Edit notifications and other non-zero codes stop here, while Escape and the close box get
    // through, as their commands carry code 0.
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    int id = LOWORD(wParam);
    if (id == ID_AGREE || id == ID_TRI)
        Say("First: box %d shows %d", id, (int)IsDlgButtonChecked(dialog, id));
    else
        Say("First: command %d", id);
    if (id == ID_OPEN) {
        // Does not return until Second is closed. The timer's messages are handed out by Second's
        // own loop meanwhile, so NextAction goes on working from inside this call.
        INT_PTR result = DialogBoxParamA(programInstance, "Second", dialog, SecondProc, 99);
        Say("Second returned %d, First enabled again: %d", (int)result, IsWindowEnabled(dialog) != 0);
    } else if (id == IDCANCEL && ++cancels == 2) {
        EndDialog(dialog, 22);
    }
    return TRUE;
}

/* For the terminal test: the second dialog, answered from the keyboard. */
static INT_PTR CALLBACK KeysProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (message == WM_INITDIALOG) {
        SetDlgItemTextA(dialog, ID_NOTES, "one two three four five six seven eight nine ten eleven twelve");
        SetDlgItemTextA(dialog, ID_HINT, "a caf\xc3\xa9 label too long for one row wraps at its blanks");
        return TRUE;
    }
    if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL))
        return FALSE;
    char text[64];
    GetDlgItemTextA(dialog, ID_FIELD, text, sizeof text);
    /* busy for a while, as an extraction is, showing its progress in a label */
    SetDlgItemTextA(dialog, ID_HINT, "busy with the first part");
    // Waits without handling any messages, so the first text can be seen only if setting a label
    // shows it without help from the dialog's loop. The unsigned subtraction stays right when the
    // tick count wraps round to 0.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 150;) {
    }
    SetDlgItemTextA(dialog, ID_HINT, "busy with the second part");
    EndDialog(dialog, LOWORD(wParam));
    // The text was read before the dialog ended. "cancelled" has no conversion in it, so the extra
    // argument is ignored.
    Say(LOWORD(wParam) == IDOK ? "typed: %s" : "cancelled", text);
    return TRUE;
}

/* For the terminal test: texts in a script whose characters take two cells. */
static INT_PTR CALLBACK WideProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (message == WM_INITDIALOG) {
        // Three characters in nine bytes of UTF-8, filling six cells: bytes, characters and cells
        // all differ, so a mix-up of two of them shows in the layout.
        SetDlgItemTextA(dialog, ID_FIELD, "\xe6\x9d\xb1\xe4\xba\xac\xe9\x83\xbd");
        SetDlgItemTextA(dialog, ID_NOTES, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87\xe5\xad\x97\xe3\x81\xaf"
                                          "\xe4\xba\x8c\xe3\x81\xa4\xe3\x81\xae\xe6\x9e\xa0\xe3\x82\x92\xe5\x8f\x96\xe3\x82\x8b");
        SetDlgItemTextA(dialog, ID_HINT, "a \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e label");
        return TRUE;
    }
    if (message != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL))
        return FALSE;
    char text[64];
    GetDlgItemTextA(dialog, ID_FIELD, text, sizeof text);
    EndDialog(dialog, LOWORD(wParam));
    Say(LOWORD(wParam) == IDOK ? "typed: %s" : "cancelled", text);
    return TRUE;
}

/* For the terminal test: the first dialog, which opens the keyboard's second one over itself. */
static INT_PTR CALLBACK NestingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    // Posted, not opened at once, so that First has finished initialising before Second opens over
    // it.
    if (message == WM_INITDIALOG)
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(ID_OPEN, BN_CLICKED), 0);
    if (message != WM_COMMAND || LOWORD(wParam) != ID_OPEN)
        return message == WM_INITDIALOG;
    // The inner call is evaluated first, so First ends only after Second has returned. OK becomes
    // 0 and anything else 1, which WinMain passes on as the exit code.
    EndDialog(dialog, DialogBoxParamA(programInstance, "Second", dialog, KeysProc, 0) == IDOK ? 0 : 1);
    return TRUE;
}

/* For the terminal test: a progress bar at 40%, until Escape. */
static INT_PTR CALLBACK BarProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (message == WM_INITDIALOG) {
        // 80 in a range of 0 to 200 is the 40%.
        SendMessageA(GetDlgItem(dialog, ID_BAR), PBM_SETRANGE32, 0, 200);
        SendMessageA(GetDlgItem(dialog, ID_BAR), PBM_SETPOS, 80, 0);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
        EndDialog(dialog, 1);
    return message == WM_COMMAND;
}

/* Conversions the installer leaves to the system, on fixed inputs. */
static void Probes(void)
{
    // Covers a set name, the same in other case, an unset name, percent signs that enclose no
    // name, and one left unclosed. In the sixth the middle sign could close the unset name or open
    // the set one; the output tells which.
    static const char *const expansions[] = {"[%QEL_PROBE%]", "[%qel_probe%]", "[%QEL_NONE%]", "[100%]", "[%%]",
                                             "[%QEL_NONE%QEL_PROBE%]", "[%QEL_PROBE%%QEL_PROBE%]", "[%QEL_PROBE]"};
    for (unsigned i = 0; i < sizeof expansions / sizeof *expansions; i++) {
        char out[64];
        DWORD n = ExpandEnvironmentStringsA(expansions[i], out, sizeof out);
        Say("%s expands to %s (%u)", expansions[i], out, (unsigned)n);
    }
}

/* A dialog without buttons, closed by its close box and then by Escape. */
static INT_PTR CALLBACK CloserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    static int commands;
    if (message == WM_INITDIALOG) {
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    Say("no buttons: command %d, code %d, from a control %d", LOWORD(wParam), HIWORD(wParam), lParam != 0);
    // The close box posted at initialisation gives the first command, which then asks for Escape;
    // the second ends the dialog with 5. The static count is never reset, so this works for one
    // opening of the dialog per run.
    if (++commands == 1)
        PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
    else
        EndDialog(dialog, 5);
    return TRUE;
}

/* The identifier of a control of the dialog, 0 for none of them. */
static int ControlId(HWND dialog, HWND control)
{
    static const int ids[] = {ID_LABEL, ID_BAR, ID_BACK, IDOK, IDCANCEL};
    // GetDlgItem returns null for a control the dialog lacks, so without the test of control a
    // null focus would match the first missing identifier.
    for (unsigned i = 0; i < sizeof ids / sizeof *ids; i++)
        if (control && control == GetDlgItem(dialog, ids[i]))
            return ids[i];
    return 0;
}

/* The progress bar's messages, each with what it returns and where the bar is then. */
static void ProgressProbes(HWND dialog)
{
    HWND bar = GetDlgItem(dialog, ID_BAR);
    char text[16] = "?";
    GetWindowTextA(bar, text, sizeof text);
    // Values the bar would not report by itself, so a PBM_GETRANGE that leaves the structure alone
    // can be told from one that fills it.
    PBRANGE range = {-1, -1};
    LRESULT high = SendMessageA(bar, PBM_GETRANGE, FALSE, (LPARAM)&range);
    Say("bar: range %d..%d (high %d), at %d, text \"%s\"", range.iLow, range.iHigh, (int)high,
        (int)SendMessageA(bar, PBM_GETPOS, 0, 0), text);
    Say("bar: PBM_SETRANGE32 0..2000 gives 0x%lx", (unsigned long)SendMessageA(bar, PBM_SETRANGE32, 0, 2000));
    static const int positions[] = {500, 5000, -5, 1990};
    for (unsigned i = 0; i < sizeof positions / sizeof *positions; i++) {
        // Kept in a variable because the order in which a call's arguments are evaluated is not
        // fixed, and PBM_GETPOS must come after the change. In the range 0..2000, 5000 stops at
        // 2000 and -5 at 0, and each message returns the position before it.
        int old = (int)SendMessageA(bar, PBM_SETPOS, (WPARAM)positions[i], 0);
        Say("bar: PBM_SETPOS %d gives %d, then at %d", positions[i], old, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
    }
    int old = (int)SendMessageA(bar, PBM_DELTAPOS, (WPARAM)-100, 0);
    Say("bar: PBM_DELTAPOS -100 gives %d, then at %d", old, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
    // The bar is at 1890 after the -100, so 500 more would be 2390; the move stops at the upper
    // end, 2000.
    old = (int)SendMessageA(bar, PBM_DELTAPOS, 500, 0);
    Say("bar: PBM_DELTAPOS 500 gives %d, then at %d", old, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
    SendMessageA(bar, PBM_SETPOS, 1800, 0);
    Say("bar: PBM_SETSTEP 150 gives %d", (int)SendMessageA(bar, PBM_SETSTEP, 150, 0));
    // From 1800 a step of 150 reaches 1950, and the next would be 2100, past the end. PBM_STEPIT
    // starts over there instead of stopping as PBM_DELTAPOS does, and the third step shows where
    // it goes on from.
    for (int i = 0; i < 3; i++) {
        old = (int)SendMessageA(bar, PBM_STEPIT, 0, 0);
        Say("bar: PBM_STEPIT gives %d, then at %d", old, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
    }
    SendMessageA(bar, PBM_SETSTEP, (WPARAM)-40, 0);
    old = (int)SendMessageA(bar, PBM_STEPIT, 0, 0);
    Say("bar: PBM_STEPIT by -40 gives %d, then at %d", old, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
    // From 30 a step of -40 would be -10, which tries the same at the lower end. The 4000 further
    // down is longer than the whole range.
    SendMessageA(bar, PBM_SETPOS, 30, 0);
    old = (int)SendMessageA(bar, PBM_STEPIT, 0, 0);
    Say("bar: PBM_STEPIT by -40 gives %d, then at %d", old, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
    SendMessageA(bar, PBM_SETSTEP, 4000, 0);
    old = (int)SendMessageA(bar, PBM_STEPIT, 0, 0);
    Say("bar: PBM_STEPIT by 4000 gives %d, then at %d", old, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
    // The value returned packs the old limits, the low one in the low word and the high one in the
    // high word: 0 and 2000 give 0x7d00000. The step of 4000 is still set when the bar then steps
    // through a range of no length.
    Say("bar: PBM_SETRANGE32 100..100 gives 0x%lx", (unsigned long)SendMessageA(bar, PBM_SETRANGE32, 100, 100));
    old = (int)SendMessageA(bar, PBM_STEPIT, 0, 0);
    Say("bar: in an empty range PBM_STEPIT gives %d, then at %d", old, (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
    SendMessageA(bar, PBM_SETRANGE32, 0, 2000);
    LRESULT before = SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(10, 20));
    Say("bar: PBM_SETRANGE 10..20 gives 0x%lx, then at %d", (unsigned long)before,
        (int)SendMessageA(bar, PBM_GETPOS, 0, 0));
    Say("bar: PBM_GETRANGE gives %d and %d", (int)SendMessageA(bar, PBM_GETRANGE, TRUE, 0),
        (int)SendMessageA(bar, PBM_GETRANGE, FALSE, 0));
}

/*
 * The focus a dialog opens with, by what its initialisation does: nothing;
 * disables the first control that takes the focus (as the installer's
 * Progress dialog does with Back); moves the focus itself and returns
 * FALSE; disables every button.
 */
static int focusMode, barColours;
static INT_PTR CALLBACK FocusProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (message == WM_INITDIALOG) {
        Say("Focus %d: WM_INITDIALOG names control %d", focusMode, ControlId(dialog, (HWND)wParam));
        if (focusMode == 1 || focusMode == 3)
            EnableWindow(GetDlgItem(dialog, ID_BACK), FALSE);
        if (focusMode == 3) {
            EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
            EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
        }
        if (focusMode == 2)
            SetFocus(GetDlgItem(dialog, IDCANCEL));
        // The default focus is set only after WM_INITDIALOG returns, so the report waits for a
        // posted message. Returning FALSE in mode 2 keeps the system from overriding the focus set
        // by hand.
        PostMessageA(dialog, WM_APP, 0, 0);
        return focusMode != 2;
    }
    // The WM_CTLCOLOR messages have consecutive numbers, so this range takes in all the kinds,
    // whichever one a bar might send.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC && (HWND)lParam == GetDlgItem(dialog, ID_BAR))
        barColours++;
    if (message != WM_APP)
        return FALSE;
    Say("Focus %d: the focus is on %d", focusMode, ControlId(dialog, GetFocus()));
    // The bar does not depend on the focus mode, so its probes run in the first opening only.
    if (focusMode == 0) {
        barColours = 0;
        RedrawWindow(GetDlgItem(dialog, ID_BAR), 0, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        Say("bar: asks its dialog for colours: %d", barColours > 0);
        ProgressProbes(dialog);
    }
    EndDialog(dialog, 0);
    return TRUE;
}

/* A dialog that asks the program to quit as it opens. */
static INT_PTR CALLBACK QuitProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)dialog, (void)wParam, (void)lParam;
    if (message == WM_INITDIALOG)
        PostQuitMessage(7);
    return message == WM_INITDIALOG;
}

/* A dialog whose owner goes away as it opens: the owner's destruction takes
   the dialog with it before it is ever shown. */
static HWND ownerToDestroy;
static INT_PTR CALLBACK OrphanProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)wParam, (void)lParam;
    if (message != WM_INITDIALOG)
        return FALSE;
    // Destroying an owner destroys the windows it owns, so the dialog is gone while its own
    // initialisation is still running, and the modal call has to cope with that.
    DestroyWindow(ownerToDestroy);
    Say("owner destroyed in WM_INITDIALOG: the dialog is still a window %d", IsWindow(dialog) != 0);
    return TRUE;
}

static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Only the first window WinMain creates passes a non-null parameter, so the later ones
        // survive their creation.
        if (((CREATESTRUCTA *)lParam)->lpCreateParams)
            DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        // Counts for every window of this class. The full run destroys three: the one destroyed in
        // WM_CREATE, the owner in OrphanProc and the main window, so the last line should say 3.
        destroySeen++;
        return 0;
    case WM_TIMER:
        NextAction();
        return 0;
    case WM_ENTERIDLE:
        // A wParam of 0 is MSGF_DIALOGBOX, a dialog waiting for input. How often it comes depends
        // on timing, so WinMain prints only whether it came.
        if (wParam == 0 && (HWND)lParam == firstDialog)
            idles++;
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

/* The mode the program was started in: its one argument. */
static const char *Mode(const char *commandLine)
{
#ifdef _WIN32
    // The rest of the command line as it was typed, so a mode matches only when nothing else, not
    // even a blank, stands with it.
    return commandLine;
#else
    (void)commandLine;
    int count;
    char **arguments = PlatformArguments("", &count);
    return count ? arguments[0] : "";
#endif
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR line, int show)
{
    (void)previous, (void)show;
    const char *commandLine = Mode(line);
    programInstance = instance;
    // Registers the progress bar's class, which must exist before a dialog holding such a bar is
    // created.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    Say("common controls: %d", InitCommonControlsEx(&controls) != 0);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MainProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "LayerProgram";
    Say("class registered: %d", RegisterClassA(&windowClass) != 0);
    HWND gone = CreateWindowExA(0, "LayerProgram", "", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, 0, 0, instance,
                                (LPVOID)1);
    Say("destroyed in WM_CREATE: null %d, WM_DESTROY seen %d", gone == 0, destroySeen);
    mainWindow = CreateWindowExA(0, "LayerProgram", "", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, 0, 0, instance, 0);
    if (commandLine && strcmp(commandLine, "keys") == 0)
        return DialogBoxParamA(instance, "Second", mainWindow, KeysProc, 0) == IDOK ? 0 : 1;
    if (commandLine && strcmp(commandLine, "wide") == 0)
        return DialogBoxParamA(instance, "Second", mainWindow, WideProc, 0) == IDOK ? 0 : 1;
    if (commandLine && strcmp(commandLine, "bar") == 0)
        return (int)DialogBoxParamA(instance, "Focus", mainWindow, BarProc, 0);
    if (commandLine && strcmp(commandLine, "nested") == 0)
        return (int)DialogBoxParamA(instance, "First", mainWindow, NestingProc, 0);
    Probes();
    // Made before the timer starts. No dialog is created, so FirstProc is not called and
    // firstDialog stays 0 for step 0 to wait on.
    Say("missing template gives %d", (int)DialogBoxParamA(instance, "Nowhere", mainWindow, FirstProc, 0));
    // Must be running before the modal call below, which returns only when NextAction's steps have
    // closed First.
    SetTimer(mainWindow, 1, 50, 0);
    INT_PTR result = DialogBoxParamA(instance, "First", mainWindow, FirstProc, 1234);
    Say("First returned %d, idle notices seen: %d", (int)result, idles > 0);
    UINT_PTR timer = SetTimer(mainWindow, 7, 1000, 0);
    BOOL killed = KillTimer(mainWindow, 7);
    // The first KillTimer has already removed the timer, so the second has nothing left to stop
    // and should give 0.
    Say("a second timer: %d, killed %d, again %d", (int)timer, killed != 0, KillTimer(mainWindow, 7) != 0);
    Say("a dialog without buttons returned %d", (int)DialogBoxParamA(instance, "Quitter", mainWindow, CloserProc, 0));
    ownerToDestroy = CreateWindowExA(0, "LayerProgram", "", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, 0, 0, instance, 0);
    Say("a dialog whose owner is destroyed as it opens returns %d",
        (int)DialogBoxParamA(instance, "Quitter", ownerToDestroy, OrphanProc, 0));
    // FocusProc reads focusMode directly; each modal call returns before the loop changes it.
    for (focusMode = 0; focusMode < 4; focusMode++)
        DialogBoxParamA(instance, "Focus", mainWindow, FocusProc, 0);
    // Has to stay the last dialog. Its loop ends on the quit message and posts it again for the
    // program's own loop, where GetMessageA returns 0 with the code 7; a dialog opened in between
    // would be ended by it.
    result = DialogBoxParamA(instance, "Quitter", mainWindow, QuitProc, 0);
    MSG msg;
    int got = GetMessageA(&msg, 0, 0, 0);
    Say("a quit posted in a dialog ends it with %d; then the program's loop gets %d, %s %d", (int)result, got,
        msg.message == WM_QUIT ? "WM_QUIT" : "another message", (int)msg.wParam);
    KillTimer(mainWindow, 1);
    DestroyWindow(mainWindow);
    Say("WM_DESTROY seen %d times", destroySeen);
    return 0;
}
