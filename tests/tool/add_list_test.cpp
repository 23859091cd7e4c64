/* qel a and qel l through the built binary: what is stored and listed, and
   what is refused. */
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "archive/headers.h"
#include "tool/pty_run.h"
#include "tool/tool_run.h"

namespace {

/* Sets a file's modification time to a local calendar time. */
void SetLocalTime(const std::string &path, int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    utimbuf times{std::mktime(&t), std::mktime(&t)};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

/* The listing line that ends with name, or "" when there is none. */
std::string LineOf(const std::string &listing, const std::string &name)
{
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        std::string line = listing.substr(start, end - start);
        if (line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0 &&
            line[line.size() - name.size() - 1] == ' ')
            return line;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return "";
}

TEST(AddList, ListsEveryEntryWithItsFields)
{
    TempDir t;
    MakeFolders(t / "tree/sub");
    MakeFolders(t / "tree/empty");
    WriteFile(t / "tree/sub/a.txt", "hello");
    WriteFile(t / "tree/zero", "");
    WriteFile(t / "tree/ro.txt", "x");
    WriteFile(t / "script.txt", "Start\n");
    SetLocalTime(t / "tree/sub/a.txt", 2021, 3, 4, 5, 6, 9); /* odd seconds: DOS keeps 2 s steps */
    chmod((t / "tree/ro.txt").c_str(), 0444);

    RunResult add = RunQel({"a", "-m0", "-z", "script.txt", "out.qel", "tree"}, t.path());
    ASSERT_EQ(add.exitCode, 0) << add.out;
    RunResult list = RunQel({"l", "out.qel"}, t.path());
    ASSERT_EQ(list.exitCode, 0) << list.out;

    struct Expected { const char *name, *fields; } table[] = {
        {"tree\\empty", "D..... 00000000 store "},
        {"tree\\sub\\a.txt", "5          5  100% 2021-03-04 05:06:08 ....A. 3610A686 store "},
        {"tree\\ro.txt", ".R..A. 8CDC1683 store "},
        {"tree\\zero", "0          0    -- "},
    };
    for (const Expected &e : table) {
        std::string line = LineOf(list.out, e.name);
        EXPECT_NE(line.find(e.fields), std::string::npos) << e.name << " in\n" << list.out;
    }
    EXPECT_NE(list.out.find("Comment 6 bytes"), std::string::npos) << list.out;
    /* a folder that holds entries is left out (readers make it for them),
       an empty one is kept */
    EXPECT_EQ(LineOf(list.out, "tree"), "") << list.out;
    EXPECT_EQ(LineOf(list.out, "tree\\sub"), "") << list.out;
    EXPECT_NE(list.out.find(" 3 files, 1 folder"), std::string::npos) << list.out;
}

/* The flags of an entry are said in words; in a solid archive only the
   whole stream has a ratio, which the total gives. */
TEST(AddList, SolidEntriesShareTheStreamsRatio)
{
    TempDir t;
    MakeFolders(t / "tree");
    std::string text;
    for (int i = 0; i < 3000; i++)
        text += "line " + std::to_string(i % 29) + " of a text\n";
    WriteFile(t / "tree/a.txt", text);
    WriteFile(t / "tree/b.txt", text);
    WriteFile(t / "pw", "secret\n");
    ASSERT_EQ(RunQel({"a", "-s", "--password-file", "pw", "x.qel", "tree"}, t.path()).exitCode, 0);
    RunResult list = RunQel({"l", "x.qel"}, t.path());
    ASSERT_EQ(list.exitCode, 0) << list.out;
    std::string a = LineOf(list.out, "tree\\a.txt  [enciphered]");
    std::string b = LineOf(list.out, "tree\\b.txt  [solid, enciphered]");
    EXPECT_NE(a.find("    -- "), std::string::npos) << list.out;
    EXPECT_NE(b.find("    -- "), std::string::npos) << list.out;
    std::string total = list.out.substr(list.out.rfind('\n', list.out.size() - 2) + 1);
    EXPECT_NE(total.find("% 2 files, 0 folders (solid: one stream, one ratio)\n"), std::string::npos) << total;
}

/* A comment is compressed at the archive's level where that makes it
   smaller, stored otherwise (and always at -m0), and reads back the same. */
TEST(AddList, CompressesTheCommentWhereThatIsSmaller)
{
    TempDir t;
    MakeFolders(t / "tree");
    WriteFile(t / "tree/a.txt", "a\n");
    std::string script = "Setup\n{\n";
    for (int i = 0; i < 60; i++)
        script += "SetText $101, \"line " + std::to_string(i) + " of the licence text\"\n";
    script += "}\n";
    WriteFile(t / "long.txt", script);
    WriteFile(t / "short.txt", "Setup\n");
    struct Case {
        const char *level, *comment;
        bool packed;
    } cases[] = {{"-m3", "long.txt", true}, {"-m5", "long.txt", true}, {"-m0", "long.txt", false},
                 {"-m3", "short.txt", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + c.comment);
        ASSERT_EQ(RunQel({"a", c.level, "-z", c.comment, "x.qel", "tree"}, t.path()).exitCode, 0);
        RunResult list = RunQel({"l", "x.qel"}, t.path());
        std::string shown = "Comment " + std::to_string(ReadFile(t / c.comment).size()) + " bytes";
        shown += c.packed ? std::string(", packed ") : std::string("\n");
        EXPECT_NE(list.out.find(shown), std::string::npos) << list.out;
        std::string method = std::string("(m") + c.level[2] + ")";
        EXPECT_EQ(list.out.find(method) != std::string::npos, c.packed) << list.out;
    }
}

/* At every level, a file that would not shrink is stored and one that does
   is compressed with that level's method. */
TEST(AddList, EachLevelStoresWhatDoesNotShrink)
{
    TempDir t;
    MakeFolders(t / "tree");
    WriteFile(t / "tree/noise.bin", Noise(40000, 2463534242u));
    std::string text;
    for (int i = 0; i < 3000; i++)
        text += "line " + std::to_string(i) + "\n";
    WriteFile(t / "tree/text.txt", text);
    for (const char *level : {"-m1", "-m3", "-m5"}) {
        SCOPED_TRACE(level);
        ASSERT_EQ(RunQel({"a", level, "x.qel", "tree"}, t.path()).exitCode, 0);
        RunResult list = RunQel({"l", "x.qel"}, t.path());
        EXPECT_NE(LineOf(list.out, "tree\\noise.bin").find(" store "), std::string::npos) << list.out;
        EXPECT_NE(LineOf(list.out, "tree\\text.txt").find(std::string(" m") + level[2] + " "), std::string::npos)
            << list.out;
        std::remove((t / "x.qel").c_str());
    }
}

/* Packing, testing and extracting that take a while show the bytes done
   of the total and the rate on a terminal, and a last line with the time
   taken; nothing with -q or when the output goes elsewhere. Testing and
   extracting take no time worth a line, unless a question is answered
   slowly: the line is there after it. */
TEST(AddList, ProgressOnlyOnATerminal)
{
    TempDir t;
    MakeFolders(t / "tree");
    /* noise of sixteen letters: it packs, slowly enough at -m5 to be shown */
    std::string letters = Noise(2 << 20, 88675123u);
    for (char &c : letters)
        c = char('a' + (uint8_t(c) & 15));
    WriteFile(t / "tree/big.bin", letters);
    WriteFile(t / "pw", "secret\n");
    auto slowly = [] { usleep(400000); };
    struct Case {
        std::vector<std::string> args;
        std::vector<PtyStep> steps;
    } cases[] = {
        {{"a", "-m5", "--password-file", "pw", "shown.qel", "tree"}, {}},
        {{"t", "shown.qel"}, {{"Password for", "secret\r", slowly}}},
        {{"x", "-y", "-o", "out", "shown.qel"}, {{"Password for", "secret\r", slowly}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        PtyResult shown = RunQelOnTerminal(c.args, t.path(), c.steps);
        EXPECT_EQ(shown.exitCode, 0) << shown.out;
        /* a counts the file's bytes, t and x the packed ones */
        EXPECT_NE(shown.out.find(c.args[0] == "a" ? " of 2.0 MiB, " : " MiB, "), std::string::npos) << shown.out;
        EXPECT_NE(shown.out.find("% "), std::string::npos) << shown.out;
        EXPECT_NE(shown.out.find("/s in "), std::string::npos) << shown.out;
        std::vector<std::string> quiet = c.args;
        quiet.insert(quiet.begin() + 1, "-q");
        PtyResult quieted = RunQelOnTerminal(quiet, t.path(), c.steps);
        EXPECT_EQ(quieted.exitCode, 0) << quieted.out;
        EXPECT_EQ(quieted.out.find("/s"), std::string::npos) << quieted.out;
    }
    RunResult piped = RunQel({"a", "-m3", "piped.qel", "tree"}, t.path());
    EXPECT_EQ(piped.exitCode, 0) << piped.out;
    EXPECT_EQ(piped.out, "");
}

TEST(AddList, RefusesNamesTheInstallerCannotRecreate)
{
    /* a backslash would be a separator there, a byte that is no UTF-8 no character */
    const char *names[] = {"back\\slash", "bad\xFF"};
    for (const char *name : names) {
        TempDir t;
        MakeFolders(t / "tree");
        WriteFile(t / "tree/fine.txt", "ok");
        WriteFile(t / "tree" + "/" + name, "x");
        RunResult add = RunQel({"a", "out.qel", "tree"}, t.path());
        EXPECT_EQ(add.exitCode, 1) << name;
        EXPECT_NE(add.out.find("cannot store"), std::string::npos) << add.out;
        /* Neither the archive nor its temporary file is left behind. */
        std::vector<std::string> left{"tree/", "tree/" + std::string(name), "tree/fine.txt"};
        std::sort(left.begin(), left.end());
        EXPECT_EQ(TreeOf(t.path()), left) << name;
    }
}

/* Names the installer refuses to write (devices, a trailing dot or blank)
   are refused when packing, every one of them named in the one run. */
TEST(AddList, RefusesEveryUnsafeNameInOneRun)
{
    TempDir t;
    MakeFolders(t / "tree/sub");
    WriteFile(t / "tree/fine.txt", "ok");
    const std::vector<std::string> unsafe{"aux.txt", "sub/CON", "com1.log", "dot.", "blank "};
    for (const std::string &name : unsafe)
        WriteFile(t / "tree/" + name, "x");
    /* control characters are named too, shown so that none reaches the terminal */
    const std::vector<std::pair<std::string, std::string>> control{
        {"esc\x1b[2J", "esc^[[2J"}, {"new\nline", "new^Jline"}, {"tab\there", "tab^Ihere"}};
    for (const auto &name : control)
        WriteFile(t / "tree/" + name.first, "x");
    RunResult add = RunQel({"a", "out.qel", "tree"}, t.path());
    EXPECT_EQ(add.exitCode, 1);
    for (const std::string &name : unsafe)
        EXPECT_NE(add.out.find("\"tree/" + name + "\""), std::string::npos) << name << ": " << add.out;
    for (const auto &name : control)
        EXPECT_NE(add.out.find("\"tree/" + name.second + "\""), std::string::npos) << name.second << ": " << add.out;
    for (char c : add.out)
        EXPECT_FALSE((unsigned char)c < 0x20 && c != '\n') << "a control byte reached the terminal: " << add.out;
    EXPECT_NE(add.out.find("rename them, or leave them out with --exclude MASK"), std::string::npos) << add.out;
    EXPECT_FALSE(std::filesystem::exists(t / "out.qel"));
}

TEST(AddList, ReportsMissingAndDamagedArchives)
{
    TempDir t;
    WriteFile(t / "a.txt", "some text that is long enough");
    ASSERT_EQ(RunQel({"a", "-m0", "x.qel", "a.txt"}, t.path()).exitCode, 0);

    EXPECT_EQ(RunQel({"l", "missing.qel"}, t.path()).exitCode, 2);
    EXPECT_EQ(RunQel({"l", "a.txt"}, t.path()).exitCode, 2);
    EXPECT_EQ(RunQel({"a", "y.qel", "missing"}, t.path()).exitCode, 1);

    std::string archive = ReadFile(t / "x.qel");
    archive[20 + 32] ^= 0x01; /* the first byte of the entry's name */
    WriteFile(t / "x.qel", archive);
    RunResult list = RunQel({"l", "x.qel"}, t.path());
    EXPECT_EQ(list.exitCode, 2) << list.out;
    EXPECT_NE(list.out.find("damaged header"), std::string::npos) << list.out;
}

TEST(AddList, LeavesTheArchiveItselfOut)
{
    TempDir t;
    WriteFile(t / "a.txt", "payload");
    WriteFile(t / "x.qel", "an older file");
    RunResult add = RunQel({"a", "--force", "x.qel", "."}, t.path());
    ASSERT_EQ(add.exitCode, 0) << add.out;
    RunResult list = RunQel({"l", "x.qel"}, t.path());
    EXPECT_NE(LineOf(list.out, "a.txt"), "") << list.out;
    EXPECT_NE(list.out.find(" 1 file, 0 folders\n"), std::string::npos) << list.out;
    EXPECT_EQ(TreeOf(t.path()), (std::vector<std::string>{"a.txt", "x.qel"}));
}

TEST(AddList, FindsAnArchiveAppendedToAProgram)
{
    TempDir t;
    WriteFile(t / "a.txt", "payload");
    ASSERT_EQ(RunQel({"a", "x.qel", "a.txt"}, t.path()).exitCode, 0);
    WriteFile(t / "setup", std::string(90624, 'M') + ReadFile(t / "x.qel"));
    RunResult list = RunQel({"l", "setup"}, t.path());
    EXPECT_EQ(list.exitCode, 0) << list.out;
    EXPECT_NE(LineOf(list.out, "a.txt"), "") << list.out;
}

/* --sfx joins the module and the archive into an executable installer; a
   module too long for its archive to be found is refused. */
TEST(AddList, JoinsAModuleAndTheArchiveIntoAnInstaller)
{
    if (!ModuleFits())
        GTEST_SKIP() << "the module is too big for an appended archive";
    TempDir t;
    WriteFile(t / "a.txt", "payload");
    WriteFile(t / "script.txt", "Setup\n{\nInclude *.*\nExtract\n}\n");
    RunResult made = RunQel({"a", "-z", "script.txt", "--sfx", ModulePath(), "setup", "a.txt"}, t.path());
    ASSERT_EQ(made.exitCode, 0) << made.out;
    ASSERT_EQ(RunQel({"a", "-z", "script.txt", "plain.qel", "a.txt"}, t.path()).exitCode, 0);
    EXPECT_EQ(ReadFile(t / "setup"), ReadFile(ModulePath()) + ReadFile(t / "plain.qel"));
    struct stat info;
    ASSERT_EQ(stat((t / "setup").c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    RunResult test = RunQel({"t", "setup"}, t.path());
    EXPECT_EQ(test.exitCode, 0) << test.out;

    WriteFile(t / "big", std::string(LAST_ARCHIVE_OFFSET + 1, 'M'));
    RunResult big = RunQel({"a", "-z", "script.txt", "--sfx", "big", "big-setup", "a.txt"}, t.path());
    EXPECT_EQ(big.exitCode, 1);
    EXPECT_NE(big.out.find("at most " + std::to_string(LAST_ARCHIVE_OFFSET)), std::string::npos) << big.out;
    EXPECT_FALSE(stat((t / "big-setup").c_str(), &info) == 0);
}

/* Found by its platform, the module is the one without the uninstaller
   when the script places none, both for qel a and qel sfx, and the
   installer made with it installs; a script that places one gets the
   module with it. */
TEST(AddList, AScriptWithoutAnUninstallerGetsTheSmallerModule)
{
    if (!ModuleFits())
        GTEST_SKIP() << "the module is too big for an appended archive";
    std::string lite = ModulePath() + "-lite";
    TempDir t;
    WriteFile(t / "a.txt", "payload");
    WriteFile(t / "plain.txt", "Setup\n{\nSetDestination " + t / "dest" + "\nInclude *.*\nExtract\n}\n");
    WriteFile(t / "placing.txt", "Setup\n{\nInclude *.*\nExtract\n  uninstaller \"T\" \"t.test\" \"1\" \"Me\"\n}\n");
    struct Case {
        const char *script;
        std::string module;
    } cases[] = {{"plain.txt", lite}, {"placing.txt", ModulePath()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        RunResult made = RunQel({"a", "-z", c.script, "--platform", "linux-x86_64", "setup", "a.txt"}, t.path());
        ASSERT_EQ(made.exitCode, 0) << made.out;
        ASSERT_EQ(RunQel({"a", "--replace", "-z", c.script, "plain.qel", "a.txt"}, t.path()).exitCode, 0);
        EXPECT_EQ(ReadFile(t / "setup"), ReadFile(c.module) + ReadFile(t / "plain.qel"));
        ASSERT_EQ(RunQel({"sfx", "--platform", "linux-x86_64", "plain.qel", "joined"}, t.path()).exitCode, 0);
        EXPECT_EQ(ReadFile(t / "joined").substr(0, ReadFile(c.module).size()), ReadFile(c.module));
    }
    RunQel({"a", "--replace", "-z", "plain.txt", "--platform", "linux-x86_64", "setup", "a.txt"}, t.path());
    EXPECT_EQ(Shell("cd '" + t.path() + "' && ./setup --silent >out.txt 2>&1"), 0) << ReadFile(t / "out.txt");
    EXPECT_EQ(ReadFile(t / "dest/a.txt"), "payload");
}

TEST(AddList, HelpForTheToolAndEachCommand)
{
    TempDir t;
    for (const char *command : {"a", "l", "t", "x", "sfx", "lint"}) {
        RunResult help = RunQel({command, "--help"}, t.path());
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_NE(help.out.find(std::string("usage: qel ") + command), std::string::npos) << help.out;
    }
    EXPECT_EQ(RunQel({"--help"}, t.path()).exitCode, 0);
    EXPECT_EQ(RunQel({"q"}, t.path()).exitCode, 1);
}

/* qel l of an installed product's record says what its uninstaller will
   take away, in words; a damaged record is named so, with 2. */
TEST(AddList, ListsAnInstalledProductsRecord)
{
    TempDir t;
    std::string body = "qel install record 1\n"
                       "folder\t\\opt\\Tool\n"
                       "file\t\\opt\\Tool\\caf\xE9.txt\t12\t0A0B0C0D\t0\n"
                       "file\t\\opt\\Tool\\shared.dll\t4\t01020304\t1\n"
                       "group\tTools\t0\n"
                       "item\tTools\tTool\n"
                       "value\t.tool\tTool.Document\t\t1\tOld%09One\n"
                       "product\tTool\tToolId\t2.0\tMe\t\n"
                       "uninstaller\t\\opt\\Tool\\uninstall\n";
    uint32_t crc = 0xFFFFFFFFu; /* the record's end line: the CRC-32 of what is before it */
    for (unsigned char c : body) {
        crc ^= c;
        for (int k = 0; k < 8; k++)
            crc = crc & 1 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
    }
    char end[16];
    std::snprintf(end, sizeof end, "end\t%08X\n", ~crc);
    WriteFile(t / "uninstall.log", body + end);
    RunResult listed = RunQel({"l", "uninstall.log"}, t.path());
    EXPECT_EQ(listed.exitCode, 0) << listed.out;
    for (const char *line : {
             "Product      Tool (id ToolId, version 2.0, Me), not registered\nUninstaller  /opt/Tool/uninstall\n"
             "Folder       /opt/Tool\n",
             "File         /opt/Tool/caf\xC3\xA9.txt  12 bytes, CRC-32 0A0B0C0D\n",
             "File         /opt/Tool/shared.dll  4 bytes, CRC-32 01020304 (replaced one that was there: kept by the "
             "uninstaller)\n",
             "Group        Tools\nItem         Tool in Tools\n",
             "Value        HKEY_CLASSES_ROOT\\.tool = \"Tool.Document\" (replaced \"Old^IOne\")\n", /* its tab shown */
             "2 files (16 bytes, 1 there before), 1 folder made, 1 program group, 1 item, 1 registry value\n",
         })
        EXPECT_NE(listed.out.find(line), std::string::npos) << line << "\nin:\n" << listed.out;

    WriteFile(t / "uninstall.log", body + "end\t00000000\n");
    RunResult damaged = RunQel({"l", "uninstall.log"}, t.path());
    EXPECT_EQ(damaged.exitCode, 2);
    EXPECT_NE(damaged.out.find("is damaged"), std::string::npos) << damaged.out;
}

} // namespace
