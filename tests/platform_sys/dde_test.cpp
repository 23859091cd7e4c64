/* The program-group server behind DDE: connecting, and desktop-menu entries from its commands. */
#include <gtest/gtest.h>

#include <filesystem>

#include <stdlib.h>

#include <string>

#include "platform/platform.h"
#include "platform_sys/sandbox.h"

class ProgramGroups : public Sandbox {
protected:
    // Must be zero before DdeInitializeA, which takes a nonzero value as an existing instance to
    // initialize again.
    DWORD instance = 0;

    void SetUp() override
    {
        Sandbox::SetUp();
        ASSERT_EQ(DdeInitializeA(&instance, nullptr, APPCMD_CLIENTONLY, 0), (UINT)DMLERR_NO_ERROR);
    }

    // Returns null when no server answers to the pair of names. The string handles are freed at
    // once, since the conversation does not need them after connecting; the caller disconnects.
    HCONV Connect(const char *service, const char *topic)
    {
        HSZ s = DdeCreateStringHandleA(instance, service, CP_WINANSI);
        HSZ t = DdeCreateStringHandleA(instance, topic, CP_WINANSI);
        HCONV conversation = DdeConnect(instance, s, t, nullptr);
        EXPECT_TRUE(DdeFreeStringHandle(instance, s));
        EXPECT_TRUE(DdeFreeStringHandle(instance, t));
        return conversation;
    }

    /* Sends an execute string as the module does; true when the server did it. */
    bool Execute(HCONV conversation, const std::string &text)
    {
        // The size counts the terminator as part of the sent data.
        HDDEDATA data = DdeClientTransaction((LPBYTE)text.c_str(), (DWORD)text.size() + 1, conversation, nullptr, 0,
                                             XTYP_EXECUTE, 5000, nullptr);
        DdeFreeDataHandle(data);
        return data != nullptr;
    }

    /* Runs a checking tool on a file when the tool is installed; true when
       it passes or is absent. */
    bool CheckedBy(const std::string &tool, const std::string &path)
    {
        // The tool may carry options, so only the part before the first blank is looked up;
        // without a blank, find gives npos and substr takes the whole text.
        std::string name = tool.substr(0, tool.find(' '));
        if (system(("command -v " + name + " >/dev/null 2>&1").c_str()) != 0)
            return true;
        // The single quotes keep blanks in the path together, so the path itself must hold no
        // single quote. Error output is joined to the normal output to appear in the failure
        // message.
        std::string command = tool + " '" + path + "' 2>&1";
        std::string output;
        char chunk[256];
        FILE *pipe = popen(command.c_str(), "r");
        if (!pipe)
            return false;
        // Reads to the end before pclose, so that the tool can write all its output and its exit
        // status is its own.
        while (fgets(chunk, sizeof chunk, pipe))
            output += chunk;
        bool passed = pclose(pipe) == 0;
        EXPECT_TRUE(passed) << output;
        return passed;
    }

    bool Valid(const std::string &path) { return CheckedBy("desktop-file-validate", path); }
};

TEST_F(ProgramGroups, OnlyTheProgramGroupServerAnswers)
{
    struct Case {
        const char *service;
        const char *topic;
        bool connects;
    };
    // Service and topic must both match, and case does not count.
    const Case cases[] = {
        {"PROGMAN", "PROGMAN", true},
        {"progman", "Progman", true},
        {"PROGMAN", "OTHER", false},
        {"OTHER", "PROGMAN", false},
    };
    for (const Case &c : cases) {
        HCONV conversation = Connect(c.service, c.topic);
        EXPECT_EQ(conversation != nullptr, c.connects) << c.service << "/" << c.topic;
        if (conversation) {
            EXPECT_TRUE(DdeDisconnect(conversation));
        }
    }
    setenv("QEL_DDE_SERVER", "off", 1);
    EXPECT_EQ(Connect("PROGMAN", "PROGMAN"), nullptr);
    // The text has 16 characters and a terminator, hence 17. A null conversation must give a null
    // result.
    EXPECT_EQ(DdeClientTransaction((LPBYTE) "[CreateGroup(x)]", 17, nullptr, nullptr, 0, XTYP_EXECUTE, 5000, nullptr),
              nullptr);
}

TEST_F(ProgramGroups, CommandsMakeAMenuFolderWithLaunchers)
{
    WriteFile("My App/run app", "#!/bin/sh\n", true);
    HCONV conversation = Connect("PROGMAN", "PROGMAN");
    ASSERT_NE(conversation, nullptr);
    std::string program = Module("My App/run app");
    /* A quoted command line may hold quoted parts of its own. */
    ASSERT_TRUE(Execute(conversation, "[CreateGroup(My Tools)][AddItem(\"\"" + program +
                                          "\" --size=50% \\\"quoted\\\"\",Run It, " + Module("My App/icon.png") +
                                          ")]"));

    // File names come from the group's name in small letters with a hyphen for the blank and the
    // qel- prefix: My Tools gives qel-my-tools. The Name line keeps the original spelling.
    std::string directory = Host("data/desktop-directories/qel-my-tools.directory");
    EXPECT_EQ(ReadFile(directory), "[Desktop Entry]\nType=Directory\nName=My Tools\n");
    std::string menuFile = Host("config/menus/applications-merged/qel-my-tools.menu");
    std::string menu = ReadFile(menuFile);
    EXPECT_TRUE(CheckedBy("xmllint --noout --nonet", menuFile));
    EXPECT_NE(menu.find("<Directory>qel-my-tools.directory</Directory>"), std::string::npos) << menu;
    EXPECT_NE(menu.find("<Category>X-qel-my-tools</Category>"), std::string::npos) << menu;

    std::string launcher = Host("data/applications/qel-my-tools-run-it.desktop");
    // In an Exec line a percent sign is written twice, so 50% becomes 50%%. The argument "quoted"
    // is escaped in two layers: its marks get a backslash inside the quoted argument, and that
    // backslash is doubled because the value is itself an escaped string. Path is the program's
    // folder.
    EXPECT_EQ(ReadFile(launcher), "[Desktop Entry]\nType=Application\n"
                                  "Exec=\"" + Host("My App/run app") + "\" --size=50%% \"\\\\\"quoted\\\\\"\"\n"
                                  "Name=Run It\n"
                                  "Icon=" + Host("My App/icon.png") + "\n"
                                  "Path=" + Host("My App") + "\n"
                                  "Categories=X-qel-my-tools;\n");
    EXPECT_TRUE(Valid(directory));
    EXPECT_TRUE(Valid(launcher));

    /* A later transaction extends the group; an item without a name takes
       the program's, and a Windows program name finds its Linux program. */
    WriteFile("My App/tool", "#!/bin/sh\n", true);
    // No CreateGroup is sent here: the group made by the earlier transaction is still the current
    // one.
    ASSERT_TRUE(Execute(conversation, "[AddItem(\"" + Module("My App/tool.exe") + "\")]"));
    std::string second = Host("data/applications/qel-my-tools-tool.desktop");
    std::string text = ReadFile(second);
    EXPECT_NE(text.find("Exec=\"" + Host("My App/tool") + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Name=tool\n"), std::string::npos) << text;
    EXPECT_TRUE(Valid(second));
    // Adding a second item must leave the first launcher in place.
    EXPECT_FALSE(ReadFile(launcher).empty());

    /* ReplaceItem: the named item goes, the next AddItem takes its place. */
    ASSERT_TRUE(Execute(conversation, "[ReplaceItem(Run It)]"));
    EXPECT_TRUE(ReadFile(launcher).empty());
    /* As the module sends a command line with blanks: quoted as a whole. */
    ASSERT_TRUE(Execute(conversation, "[AddItem(\"" + program + " -x " + Module("docs/readme.txt") + "\",Run It)]"));
    text = ReadFile(launcher);
    // The command line came without marks around the program alone, so its blank had to be
    // resolved by finding the file. The Exec line quotes the program again, and the backslash
    // argument comes out as a host path.
    EXPECT_NE(text.find("Exec=\"" + Host("My App/run app") + "\" -x " + Host("docs/readme.txt") + "\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(Valid(launcher));
    EXPECT_TRUE(DdeDisconnect(conversation));
}

/* The word terminal marks a launcher's program as one without a window;
   one who may write the system's configuration (a system root of the
   test's own stands for /) gets the menu of every user, in the system's
   folders; the XDG folders given still win. */
TEST_F(ProgramGroups, LaunchersForTerminalProgramsAndForEveryone)
{
    WriteFile("tool", "#!/bin/sh\n", true);
    HCONV conversation = Connect("PROGMAN", "PROGMAN");
    ASSERT_NE(conversation, nullptr);
    ASSERT_TRUE(Execute(conversation, "[CreateGroup(Tools)][AddItem(\"" + Module("tool") + "\",Tool,,terminal)]"));
    std::string launcher = Host("data/applications/qel-tools-tool.desktop");
    EXPECT_NE(ReadFile(launcher).find("\nTerminal=true\n"), std::string::npos) << ReadFile(launcher);
    EXPECT_TRUE(Valid(launcher));

    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    setenv("QEL_SYSTEM_ROOT", Host("system").c_str(), 1);
    std::filesystem::create_directories(Host("system/etc"));
    ASSERT_TRUE(Execute(conversation, "[CreateGroup(Tools)][AddItem(\"" + Module("tool") + "\",Tool)]"));
    EXPECT_EQ(ReadFile(Host("system/usr/local/share/desktop-directories/qel-tools.directory")),
              "[Desktop Entry]\nType=Directory\nName=Tools\n");
    EXPECT_FALSE(ReadFile(Host("system/etc/xdg/menus/applications-merged/qel-tools.menu")).empty());
    EXPECT_EQ(ReadFile(Host("system/usr/local/share/applications/qel-tools-tool.desktop")).find("Terminal="),
              std::string::npos);
    ASSERT_TRUE(Execute(conversation, "[DeleteGroup(Tools)]"));
    EXPECT_FALSE(std::filesystem::exists(Host("system/usr/local/share/applications/qel-tools-tool.desktop")));

    /* where the system's configuration cannot be written, the user's own folders */
    std::filesystem::remove_all(Host("system/etc"));
    ASSERT_TRUE(Execute(conversation, "[CreateGroup(Tools)]"));
    EXPECT_TRUE(std::filesystem::exists(Host(".local/share/desktop-directories/qel-tools.directory")));
    unsetenv("QEL_SYSTEM_ROOT");
    EXPECT_TRUE(DdeDisconnect(conversation));
}

TEST_F(ProgramGroups, MalformedOrUnknownCommandsFail)
{
    HCONV conversation = Connect("PROGMAN", "PROGMAN");
    ASSERT_NE(conversation, nullptr);
    // The order matters for AddItem: it has to be sent before any CreateGroup succeeds in this
    // conversation.
    const char *refused[] = {
        "",
        "[AddItem(prog)]", /* no group yet */
        "[CreateGroup(x)",
        "[CreateGroup(\"x)]",
        "CreateGroup(x)",
        "[Reboot]",
        "[CreateGroup()]",
    };
    for (const char *text : refused)
        EXPECT_FALSE(Execute(conversation, text)) << text;
    // Blanks around the tokens are skipped, and the comma inside the marks belongs to the name
    // instead of separating arguments. Comma and blank together become one hyphen in the file
    // name, qel-a-b.
    EXPECT_TRUE(Execute(conversation, " [ CreateGroup ( \"A, B\" ) ] "));
    EXPECT_NE(ReadFile(Host("data/desktop-directories/qel-a-b.directory")).find("Name=A, B\n"), std::string::npos);
    EXPECT_TRUE(DdeDisconnect(conversation));
    // The handle is dead after the disconnect, so both a command and a second disconnect must
    // fail.
    EXPECT_FALSE(Execute(conversation, "[CreateGroup(x)]"));
    EXPECT_FALSE(DdeDisconnect(conversation));
}
