/*
 * Program groups, registry values, started programs and the folder browser,
 * each against the Linux layer's real peer: its program-group server, its
 * registry store, its processes and its headless folder browser.
 */
#include <gtest/gtest.h>

#include "support/files.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/linux/desktop_menu.h"
#include "platform/linux/headless.h"
#include "run/run_state.h"
#include "script/commands.h"
#include "ui/script_commands.h"
#include "ui/system_actions.h"

namespace {

/* Runs one command routine on a line, as the interpreter would. */
void Command(void (*routine)(BlockContext *), const char *line)
{
    BlockContext block = {};
    strcpy(block.line, line);
    routine(&block);
}

/* Each test works in a fresh folder that also holds the user's data and
   configuration, so menus and registry values land there. */
class SystemActions : public ::testing::Test {
protected:
    std::string dir;
    char previous[4096] = "";

    void SetUp() override
    {
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::string(QEL_BUILD_DIR) + "/module-actions/" + test->name();
        ASSERT_EQ(system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
        ASSERT_TRUE(getcwd(previous, sizeof previous));
        ASSERT_EQ(chdir(dir.c_str()), 0);
        setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
        HeadlessReset();
    }

    void TearDown() override
    {
        if (ddeConversation)
            DdeDisconnect(ddeConversation);
        ddeConversation = 0;
        groupServerAsked = 0;
        HeadlessSetHandler(0, 0);
        ASSERT_EQ(chdir(previous), 0);
    }

    void ConnectGroupServer()
    {
        ASSERT_EQ(DdeInitializeA(&ddeInstance, 0, APPCMD_CLIENTONLY, 0), (UINT)DMLERR_NO_ERROR);
        HSZ name = DdeCreateStringHandleA(ddeInstance, "PROGMAN", CP_WINANSI);
        ddeConversation = DdeConnect(ddeInstance, name, name, 0);
        groupServerAsked = 1;
        DdeFreeStringHandle(ddeInstance, name);
        ASSERT_TRUE(ddeConversation);
    }

    std::string Launcher(const char *group, const char *name)
    {
        char path[1024];
        if (!MenuItemPath(group, name, path, sizeof path))
            return "";
        return ReadFile(path);
    }
};

TEST_F(SystemActions, GroupItemsReachTheServer)
{
    ConnectGroupServer();
    ASSERT_EQ(system("mkdir -p 'My Tool' && touch 'My Tool/run' && chmod 755 'My Tool/run'"), 0);
    std::string program = dir + "/My Tool/run";
    for (char &c : program)
        if (c == '/')
            c = '\\';
    Command(NewGroup, "NewGroup \"Tools\"");
    Command(AddGroupItem, ("AddGroupItem \"" + program + "\"").c_str());
    Command(AddGroupItem, "AddGroupItem \"\\opt\\viewer\" \"The Viewer\" \"\\opt\\viewer.png\"");
    Command(AddGroupItem, "AddGroupItem \"\\opt\\editor\" \"\" \"\\opt\\editor.png\"");

    /* A command line with a blank is sent quoted, so it stays one program. */
    EXPECT_NE(Launcher("Tools", "run").find("My Tool/run"), std::string::npos);
    std::string viewer = Launcher("Tools", "The Viewer");
    EXPECT_NE(viewer.find("Exec=/opt/viewer"), std::string::npos) << viewer;
    EXPECT_NE(viewer.find("Icon="), std::string::npos) << viewer;
    /* Without an item name the icon is not sent. */
    std::string editor = Launcher("Tools", "editor");
    EXPECT_NE(editor.find("Exec=/opt/editor"), std::string::npos) << editor;
    EXPECT_EQ(editor.find("Icon="), std::string::npos) << editor;

    Command(GroupCommand, "GroupCommand \"The Viewer\"");
    EXPECT_EQ(Launcher("Tools", "The Viewer"), "");
}

TEST_F(SystemActions, GroupCommandsWithoutServerDoNothing)
{
    ddeConversation = 0;
    groupServerAsked = 1;
    Command(NewGroup, "NewGroup Tools");
    Command(AddGroupItem, "AddGroupItem \\opt\\tool Tool");
    EXPECT_FALSE(Exists(dir + "/data"));
}

TEST_F(SystemActions, RegistryDefaultValue)
{
    struct Case {
        const char *line;
        const char *key;
        const char *value;
    };
    const Case cases[] = {
        {"SetRegistryValue .tool Tool.File", ".tool", "Tool.File"},
        {"SetRegistryValue \"Tool.File\\shell\\open\\command\" \"tool %%1\"", "Tool.File\\shell\\open\\command",
         "tool %%1"},
        {"SetRegistryValue .empty \"\"", ".empty", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Command(SetRegistryValue, c.line);
        HKEY key = 0;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, c.key, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
        char value[260] = "unset";
        DWORD size = sizeof value;
        EXPECT_EQ(RegQueryValueExA(key, 0, 0, 0, (LPBYTE)value, &size), ERROR_SUCCESS);
        EXPECT_STREQ(value, c.value);
        RegCloseKey(key);
    }
}

/* A group name, command line, item name, icon, key or value that had to be
   cut would name something else: nothing is sent or written. A group or
   item that was not made (cut, or refused by the server: an item before
   any group) is said in a message, which the user may silence, and the
   run's status becomes 1. */
TEST_F(SystemActions, CutTokensAreRefused)
{
    ConnectGroupServer();
    memset(modulePath, 'm', 200);
    modulePath[200] = 0;
    int messages = 0, silenceAfter = 4;
    std::function<int(HWND)> answer = [&](HWND dialog) {
        if (!HeadlessDialogIs(dialog, "ProgramMenuError"))
            return 0;
        if (++messages == silenceAfter)
            HeadlessClick(GetDlgItem(dialog, 110));
        return HeadlessClick(GetDlgItem(dialog, IDOK));
    };
    HeadlessSetHandler([](HWND dialog, void *context) { return (*static_cast<std::function<int(HWND)> *>(context))(dialog); },
                       &answer);
    exitStatus = 0;
    Command(AddGroupItem, "AddGroupItem \\opt\\tool \"Before any group\"");
    EXPECT_EQ(messages, 1) << "an item the server refused";
    EXPECT_EQ(exitStatus, 1);
    const std::string cut = "\"%%A\\%%A\"";
    Command(NewGroup, ("NewGroup " + cut).c_str());
    EXPECT_FALSE(Exists(dir + "/data"));
    Command(NewGroup, "NewGroup Tools");
    Command(AddGroupItem, ("AddGroupItem " + cut + " Item").c_str());
    Command(AddGroupItem, ("AddGroupItem \\opt\\tool " + cut).c_str());
    Command(AddGroupItem, ("AddGroupItem \\opt\\tool Name " + cut).c_str());
    ASSERT_TRUE(Exists(dir + "/data"));
    EXPECT_EQ(system("test -z \"$(find data -name '*.desktop')\""), 0) << "no launcher was made";
    EXPECT_EQ(messages, silenceAfter) << "no message once the user asked for none";
    exitStatus = 0;

    Command(SetRegistryValue, ("SetRegistryValue .cut " + cut).c_str());
    Command(SetRegistryValue, ("SetRegistryValue " + cut + " value").c_str());
    HKEY key = 0;
    EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".cut", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, modulePath, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    modulePath[0] = 0;
}

TEST_F(SystemActions, RunProgramExpandsWaitsAndRefuses)
{
    setenv("QEL_TEST_PROGRAM", "touch", 1);
    RunProgram("%QEL_TEST_PROGRAM% expanded", 1);
    EXPECT_TRUE(Exists("expanded"));

    RunProgram("sh -c \"sleep 0.3; touch waited\"", 1);
    EXPECT_TRUE(Exists("waited"));
    RunProgram("sh -c \"sleep 0.3; touch later\"", 0);
    EXPECT_FALSE(Exists("later"));

    /* An expansion beyond 8191 characters is refused, not cut. */
    setenv("QEL_TEST_LONG", std::string(9000, 'a').c_str(), 1);
    RunProgram("touch refused %QEL_TEST_LONG%", 1);
    EXPECT_FALSE(Exists("refused"));

    RunProgram("no-such-program-anywhere", 1);
    RunProgram("no-such-program-anywhere", 0);
}

/* The browser opens at the folder typed, else at the destination (or the
   nearest folder above either that exists); the
   folder chosen becomes the destination, ending in the product's folder
   when the script names one. */
TEST_F(SystemActions, FolderBrowserSetsTheDestination)
{
    char here[260];
    ASSERT_TRUE(PlatformDriveDirectory(0, here, sizeof here));
    const std::string missing = std::string(here) + "\\not-yet\\Tool\\";
    const std::string typedMissing = std::string(here) + "\\typed\\My App";
    struct Case {
        const char *typed; /* null: cancel */
        const char *keep;
        std::string start, before, after, shown;
    };
    /* start: the text of the field the folder is typed in (none when empty) */
    const Case cases[] = {
        {"/srv/Program Files/Tool", "", "", "", "\\srv\\Program Files\\Tool\\", ""},
        {"/", "", "", "", "\\", ""},
        {0, "", "", "\\kept\\", "\\kept\\", ""},
        {"/srv/Program Files", "Tool", "", missing, "\\srv\\Program Files\\Tool\\", here},
        {"/srv/apps/TOOL", "Tool", "", "", "\\srv\\apps\\TOOL\\", ""},
        {"/", "Tool", "", "", "\\Tool\\", ""},
        {0, "", typedMissing, "\\kept\\", "\\kept\\", here},
        {"/srv/apps", "Tool", typedMissing, "\\kept\\", "\\srv\\apps\\Tool\\", here},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "cancel");
        strcpy(destinationFolder, c.before.c_str());
        std::string title, shown;
        std::function<int(HWND)> answer = [&](HWND dialog) {
            if (!HeadlessDialogIs(dialog, HEADLESS_BROWSER_NAME))
                return 0;
            char text[260] = "";
            GetDlgItemTextA(dialog, HEADLESS_BROWSER_PROMPT, text, sizeof text);
            title = text;
            GetDlgItemTextA(dialog, HEADLESS_BROWSER_PATH, text, sizeof text);
            shown = text;
            if (!c.typed)
                return HeadlessKey(dialog, VK_ESCAPE);
            return HeadlessType(GetDlgItem(dialog, HEADLESS_BROWSER_PATH), c.typed) &&
                           HeadlessClick(GetDlgItem(dialog, IDOK))
                       ? 1
                       : 0;
        };
        HeadlessSetHandler([](HWND dialog, void *context) { return (*static_cast<std::function<int(HWND)> *>(context))(dialog); },
                           &answer);
        HWND field = c.start.empty() ? 0 : CreateWindowExA(0, "Edit", c.start.c_str(), WS_POPUP, 0, 0, 100, 12, 0, 0, 0, 0);
        BrowseForDestination(0, "Pick a folder", c.keep, field);
        EXPECT_EQ(destinationFolder, c.after);
        EXPECT_EQ(title, "Pick a folder");
        if (field) {
            /* the folder chosen goes into the field, as the user writes it;
               Cancel leaves what was typed */
            char text[260] = "";
            GetWindowTextA(field, text, sizeof text);
            std::string shownAfter = c.after;
            for (char &ch : shownAfter)
                if (ch == '\\')
                    ch = '/';
            EXPECT_EQ(text, c.typed ? shownAfter : c.start);
            DestroyWindow(field);
        }
        if (!c.shown.empty()) {
            std::string hostShown = shown;
            for (char &ch : hostShown)
                if (ch == '/')
                    ch = '\\';
            EXPECT_EQ(hostShown, c.shown);
        }
    }
}

} // namespace
