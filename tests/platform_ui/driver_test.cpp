// The answers of the headless driver, the folder browser, message boxes, resources.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/headless.h"
#include "support/files.h"
#include "support/headless_step.h"
#include "test_ids.h"

namespace {

// FormProc is a plain function and has no other place to leave its record. SetUp empties it, so
// that a test sees its own commands alone.
std::vector<std::string> commands;

// Ends on OK and Cancel; records every command with the name field's text.
INT_PTR CALLBACK FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    // Returns TRUE for WM_INITDIALOG and FALSE for other messages that are not commands, which
    // leaves those to the default handling.
    if (message != WM_COMMAND)
        return message == WM_INITDIALOG;
    int id = LOWORD(wParam);
    // Typing into the name field sends commands too, with other codes. They pass without being
    // recorded, so the list holds clicks only.
    if (HIWORD(wParam) == BN_CLICKED) {
        char text[64];
        GetDlgItemTextA(dialog, IDC_NAME, text, sizeof text);
        // An entry is "id:text:state", for example "102:Jane Doe:1". The state is read while the
        // command is handled and is therefore the one after the click.
        commands.push_back(std::to_string(id) + ":" + text + ":" + std::to_string(IsDlgButtonChecked(dialog, IDC_TRI)));
    }
    if (id == IDOK || id == IDCANCEL)
        EndDialog(dialog, id);
    return TRUE;
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessReset();
        commands.clear();
    }
};

TEST_F(DriverTest, AnswerLinesDriveTheDialog)
{
    // The lines are used up in order, one action after another. "dialog" checks which dialog is
    // open and "expect" what a control shows; together with "wait" they send no command, so they
    // leave no trace in commands.
    ASSERT_TRUE(HeadlessAddAnswers("# a comment, then a blank line\n\n"
                                   "dialog Form \"one\"\n"
                                   "type 100 Jane Doe\n"
                                   "expect 100 Jane Doe\n"
                                   "check 102 2\n"
                                   "wait 500\n"
                                   "press 1\n"));
    EXPECT_EQ(DialogBoxParamA(nullptr, "Form", nullptr, FormProc, 0), IDOK);
    EXPECT_EQ(HeadlessPendingAnswers(), 0);
    // "check 102 2" reaches its state by clicking: the box goes from 0 to 1 and then to 2, and
    // each click is recorded. The press of OK follows with the final text and state.
    EXPECT_EQ(commands, (std::vector<std::string>{"102:Jane Doe:1", "102:Jane Doe:2", "1:Jane Doe:2"}));
}

TEST_F(DriverTest, UnknownActionIsRejected)
{
    testing::internal::CaptureStderr();
    // The lines are taken one by one: "press 1" is already queued when "jump 3" is refused, which
    // is why one answer is still pending below.
    EXPECT_FALSE(HeadlessAddAnswers("press 1\njump 3\n"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("jump 3"), std::string::npos);
    EXPECT_EQ(HeadlessPendingAnswers(), 1);
}

TEST(DriverDeathTest, DialogWithoutAnAnswerEndsTheRun)
{
    struct Case {
        const char *answers;
        const char *message;
    };
    const Case cases[] = {
        {"", "dialog \"Form\" \\(Form \"one\"\\) waits for an answer"},
        {"dialog Other\n", "answers line 1 \\(dialog Other\\) does not fit dialog \"Form\""},
        {"press 77\n", "answers line 1 \\(press 77\\): the dialog has no such control"},
        {"\n# a comment\npress 104\n", "answers line 3 \\(press 104\\): the control takes no input now"},
        {"expect 100 x\n", "the control shows \"\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answers);
        // The dialog runs in a child process, because a missing or unfitting answer ends the whole
        // program. This suite has no fixture, so the block resets the driver itself.
        EXPECT_EXIT(
            {
                HeadlessReset();
                HeadlessAddAnswers(c.answers);
                DialogBoxParamA(nullptr, "Form", nullptr, FormProc, 0);
            },
            testing::ExitedWithCode(HEADLESS_NO_ANSWER), c.message);
    }
}

// A progress bar shows where it stands in percent: 50 of 0..200 is 25%.
INT_PTR CALLBACK MeterProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        // The range is set before the position, so that 50 is measured against 0 to 200 and not
        // against the range a new bar starts with.
        SendMessageA(GetDlgItem(dialog, IDC_BAR), PBM_SETRANGE32, 0, 200);
        SendMessageA(GetDlgItem(dialog, IDC_BAR), PBM_SETPOS, 50, 0);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK)
        EndDialog(dialog, IDOK);
    return message == WM_COMMAND;
}

TEST_F(DriverTest, ExpectReadsAProgressBarInPercent)
{
    // The bar has no text of its own, so "expect" compares with its percentage: 50 * 100 / 200
    // gives "25%".
    ASSERT_TRUE(HeadlessAddAnswers("expect 108 25%\npress 1\n"));
    EXPECT_EQ(DialogBoxParamA(nullptr, "Meter", nullptr, MeterProc, 0), IDOK);
    // The same dialog with a wrong percentage must end the program. It runs in a child process,
    // and the message names what the bar really shows.
    EXPECT_EXIT(
        {
            HeadlessReset();
            HeadlessAddAnswers("expect 108 30%\n");
            DialogBoxParamA(nullptr, "Meter", nullptr, MeterProc, 0);
        },
        testing::ExitedWithCode(HEADLESS_NO_ANSWER), "the control shows \"25%\"");
}

TEST_F(DriverTest, FolderBrowserReturnsTheChosenFolderAsAModulePath)
{
    struct Case {
        const char *answers;
        const char *path; // null: cancelled
    };
    // A trailing slash is dropped and slashes become backslashes, but the root folder keeps its
    // single one. "folder" without a path cancels like Escape, and the browser answers to its
    // dialog name without regard to case.
    const Case cases[] = {
        {"folder /opt/Tool/\n", "\\opt\\Tool"},
        {"dialog FolderBrowser\ntype 100 /\npress 1\n", "\\"},
        {"folder\n", nullptr},
        {"dialog folderbrowser\nescape\n", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answers);
        HeadlessReset();
        HeadlessAddAnswers(c.answers);
        LPMALLOC allocator = nullptr;
        // The list returned by the browser belongs to the caller and has to be freed through this
        // shell allocator.
        ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
        char display[MAX_PATH] = "";
        BROWSEINFOA info = {};
        info.pszDisplayName = display;
        info.lpszTitle = "Where to?";
        info.ulFlags = BIF_RETURNONLYFSDIRS;
        PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
        // Checked before the cancelled cases leave the loop, so a cancellation must have used up
        // its answer lines as well.
        EXPECT_EQ(HeadlessPendingAnswers(), 0);
        if (!c.path) {
            EXPECT_EQ(list, nullptr);
            continue;
        }
        ASSERT_NE(list, nullptr);
        char path[MAX_PATH];
        ASSERT_TRUE(SHGetPathFromIDListA(list, path));
        EXPECT_STREQ(path, c.path);
        allocator->Free(list);
        allocator->Release();
    }
}

// The browser lists a folder's subfolders: the arrows choose, Enter opens, Backspace goes
// up (marking the folder left), a character starts a typed path, relative to the folder shown.
int CALLBACK StartInFolder(HWND dialog, UINT message, LPARAM, LPARAM data)
{
    // BFFM_INITIALIZED arrives once the browser's window can take messages. TRUE says that data is
    // a path text and not an item list; data itself is the lParam that the caller put into
    // BROWSEINFOA.
    if (message == BFFM_INITIALIZED)
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

TEST_F(DriverTest, FolderBrowserListsFoldersAndOpensThemByKeys)
{
    // mkdtemp replaces the six X in place, so this must be a writable array and not a pointer to a
    // literal.
    char made[] = "/tmp/qel-browse-XXXXXX";
    ASSERT_TRUE(mkdtemp(made));
    std::string root = made;
    /* every folder shows, whatever its script */
    for (const char *folder : {"/beta", "/alpha", "/.hidden", "/alpha/inner", "/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
                               "/\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac"})
        ASSERT_EQ(mkdir((root + folder).c_str(), 0755), 0);
    // Neither this file nor the folder .hidden appears in the lists expected below: the browser
    // shows folders, without those whose name begins with a dot.
    WriteFile(root + "/file.txt", "not a folder");
    // The starting folder in module form. The browser gets a pointer to this text, so it has to
    // outlive the SHBrowseForFolderA call.
    std::string moduleRoot = root;
    std::replace(moduleRoot.begin(), moduleRoot.end(), '/', '\\');
    std::vector<std::string> seen;
    // Takes a snapshot of the browser as "path | items", with a star before the selected item. The
    // changing name of the temporary folder is cut off the front, so "/alpha/" stands for that
    // folder below the root.
    auto look = [&](HWND d) {
        HWND list = GetDlgItem(d, HEADLESS_BROWSER_LIST);
        std::string items;
        for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); i++) {
            char item[64];
            SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
            items += (i == SendMessageA(list, LB_GETCURSEL, 0, 0) ? "*" : "") + std::string(item) + " ";
        }
        char field[256];
        GetDlgItemTextA(d, HEADLESS_BROWSER_PATH, field, sizeof field);
        std::string path = field;
        seen.push_back((path.find(root) == 0 ? path.substr(root.size()) : path) + " | " + items);
    };
    int turn = 0;
    // Runs once per wait. It looks before it presses, so each snapshot shows the effect of the key
    // from the turn before: five turns give the five entries compared at the end.
    Step step = [&](HWND d) {
        look(d);
        HWND list = GetDlgItem(d, HEADLESS_BROWSER_LIST);
        switch (turn++) {
        case 0:
            return HeadlessKey(d, VK_DOWN); // from ".." to alpha
        case 1:
            return HeadlessKey(d, VK_RETURN); // opens alpha
        case 2:
            // The character is posted to the list, since Backspace means going up there but would
            // delete a character in the field. The result is turned into 1 or 0 because all
            // branches of the lambda must return the same type.
            return PostMessageA(list, WM_CHAR, VK_BACK, 0) ? 1 : 0; // up again, alpha marked
        case 3:
            return PostMessageA(list, WM_CHAR, 'n', 0) && PostMessageA(list, WM_CHAR, 'e', 0) &&
                           PostMessageA(list, WM_CHAR, 'w', 0)
                       ? 1
                       : 0; // into the field
        default:
            // The field holds "new", which is taken relative to the folder shown. That folder was
            // not created, so the browser also accepts a path that does not exist.
            return HeadlessKey(d, VK_RETURN); // OK takes the field's path
        }
    };
    HeadlessSetHandler(RunStep, &step);
    BROWSEINFOA info = {};
    info.lpfn = StartInFolder;
    info.lParam = reinterpret_cast<LPARAM>(moduleRoot.c_str());
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
    ASSERT_NE(list, nullptr);
    char path[PLATFORM_PATH_SIZE];
    SHGetPathFromIDListA(list, path);
    EXPECT_EQ(path, moduleRoot + "\\new");
    // the field shows the folder asked for as it was asked, then each folder opened
    const std::string others = " \xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e ";
    // The first entry has no trailing slash, as the folder was passed without one; opened folders
    // get one. After going up, the star is on alpha, the folder just left, and typing changes the
    // field but not the list.
    EXPECT_EQ(seen, (std::vector<std::string>{" | *.. alpha beta" + others, " | .. *alpha beta" + others,
                                              "/alpha/ | *.. inner ", "/ | .. *alpha beta" + others,
                                              "new | .. *alpha beta" + others}));
    LPMALLOC allocator;
    SHGetMalloc(&allocator);
    allocator->Free(list);
    Shell("rm -rf " + root);
}

TEST_F(DriverTest, FolderBrowserShowsThePrompt)
{
    // The handler captures nothing and needs no context, so a plain lambda serves as the function
    // pointer. It checks the title text in the prompt control and cancels, so no list is returned
    // that would have to be freed.
    HeadlessSetHandler(
        [](HWND d, void *) {
            char prompt[32];
            GetDlgItemTextA(d, HEADLESS_BROWSER_PROMPT, prompt, sizeof prompt);
            EXPECT_STREQ(prompt, "Where to?");
            return HeadlessKey(d, VK_ESCAPE);
        },
        nullptr);
    BROWSEINFOA info = {};
    info.lpszTitle = "Where to?";
    EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
}

TEST_F(DriverTest, MessageBoxPrintsAndTakesAnAnswerOnlyWhenItHasAChoice)
{
    HeadlessAddAnswers("message cancel\n");
    testing::internal::CaptureStderr();
    // A box with OK alone leaves no choice, so it returns at once and the queued "message cancel"
    // stays for the next box. The last box finds no answer left and returns IDYES. All three print
    // their text.
    EXPECT_EQ(MessageBoxA(nullptr, "No archive found in caf\xc3\xa9.exe", "Setup", MB_OK | MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Go on?", "Setup", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "Go on?", "Setup", MB_YESNO), IDYES);
    // the texts are UTF-8, as the terminal's
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Setup: No archive found in caf\xc3\xa9.exe\nSetup: Go on?\nSetup: Go on?\n");
}

TEST_F(DriverTest, DataResourcesByNameOrNumber)
{
    struct Case {
        LPCSTR name;
        std::string bytes;
    };
    // The length 9 is given explicitly because the data contains a zero byte, at which a plain
    // literal would end. "#7" is the text form of the number 7 and finds the same resource.
    const Case cases[] = {
        {MAKEINTRESOURCEA(7), std::string("ab\0\1\2\1\2\3\4", 9)},
        {"#7", std::string("ab\0\1\2\1\2\3\4", 9)},
        {"notes", "notes\n"},
        {"NOTES", "notes\n"},
    };
    for (const Case &c : cases) {
        HRSRC found = FindResourceA(nullptr, c.name, RT_RCDATA);
        ASSERT_NE(found, nullptr);
        // The size has to come from the resource, since its bytes are not a terminated text.
        DWORD size = SizeofResource(nullptr, found);
        const char *data = static_cast<const char *>(LockResource(LoadResource(nullptr, found)));
        EXPECT_EQ(std::string(data, size), c.bytes);
    }
    // "Form" exists as a dialog template, but the type is part of the lookup, so it is not found
    // as data.
    EXPECT_EQ(FindResourceA(nullptr, "Form", RT_RCDATA), nullptr);
    EXPECT_EQ(FindResourceA(nullptr, "Missing", RT_RCDATA), nullptr);
    // The address of commands merely serves as an instance handle that is not null. With a null
    // instance, as in the last check, the icon is one of the system's own.
    EXPECT_NE(LoadIconA(reinterpret_cast<HINSTANCE>(&commands), "appicon"), nullptr);
    EXPECT_EQ(LoadIconA(reinterpret_cast<HINSTANCE>(&commands), "other"), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
}

} // namespace
