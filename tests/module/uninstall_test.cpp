/*
 * The install record and the uninstaller: the record's merge and damage
 * rules in process, and real installs and uninstalls of the native module
 * (silent and answered, over an earlier install, with changed files,
 * values and groups that were there before, a file that cannot go).
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "integrity/crc.h"
#include "module/installer.h"
#include "record/install_record.h"
#include "record/record_format.h"
#include "support/files.h"

namespace {

/* A record's lines sealed with the end line a record closes with: what
   whoever can write the folder can do. */
std::string Sealed(const std::string &body)
{
    InitCrcTable();
    char end[16];
    snprintf(end, sizeof end, "end\t%08X\n", ~UpdateCrc(0xFFFFFFFFu, body.data(), (uint32_t)body.size()));
    return body + end;
}

/* The record's lines in memory, as text (without header and end line). */
std::string RecordLines()
{
    static char line[RECORD_LINE_MAX];
    char *fields[RECORD_FIELDS_MAX];
    size_t position = 0, start;
    std::string text;
    while (NextRecord(&position, &start, line, fields) >= 0) {
        int kind = RecordKindOf(fields[0], strlen(fields[0]));
        for (int i = 0; i < recordShapes[kind].fields; i++)
            text += std::string(i ? "|" : "") + fields[i];
        text += "\n";
    }
    return text;
}

class Record : public ::testing::Test {
protected:
    /* a folder of each test's own: ctest runs them side by side */
    std::string dir = BinaryDir() + "/module-runs/record-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name();

    void SetUp() override
    {
        InitCrcTable();
        ResetRecord();
        Shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
    }
    void TearDown() override { ResetRecord(); }

    std::string Path() { return dir + "/" RECORD_FILE_NAME; }
    int Root() { return (int)dir.size() + 1; }
};

/* A second installation's lines take the place of the first's, but what
   the first knew of the time before it (a file that was not there, the
   value a key held) is kept; a line that changes nothing is not added. */
TEST_F(Record, ALaterInstallationKeepsWhatTheFirstKnewOfTheTimeBefore)
{
    RecordFolder("/x/app");
    RecordFile("/x/app/a.txt", 5, 0x1234ABCD, 0);
    RecordFile("/x/app/b.txt", 7, 1, 0);
    RecordValue(".app", "App.File", ".app", 0, "");
    RecordValue("App.File", "App", "", 1, "Before\tTab%");
    RecordGroup("App", 1);
    RecordItem("App", "App");
    ASSERT_TRUE(WriteRecordFile(Path().data(), Root()));

    ResetRecord();
    RecordFile("/x/app/a.txt", 6, 0x99, 1); /* replaced the first's */
    RecordFile("/x/app/c.txt", 1, 2, 1);    /* was there before both */
    RecordValue("App.File", "App 2", "", 1, "App");
    RecordGroup("App", 0);
    RecordFolder("/x/app");
    ASSERT_EQ(MergeRecordFile(Path().c_str()), RECORD_READ);
    std::string lines = RecordLines();
    for (const char *expected : {"file|/x/app/a.txt|6|00000099|0\n", "file|/x/app/b.txt|7|00000001|0\n",
                                 "file|/x/app/c.txt|1|00000002|1\n", "value|App.File|App 2||1|Before\tTab%\n",
                                 "value|.app|App.File|.app|0|\n", "group|App|1\n", "item|App|App\n",
                                 "folder|/x/app\n"})
        EXPECT_NE(lines.find(expected), std::string::npos) << expected << " in\n" << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 8) << lines;

    /* written and read back, the escapes hold */
    ASSERT_TRUE(WriteRecordFile(Path().data(), Root()));
    EXPECT_NE(ReadFile(Path()).find("Before%09Tab%25"), std::string::npos);
    ResetRecord();
    ASSERT_EQ(MergeRecordFile(Path().c_str()), RECORD_READ);
    EXPECT_EQ(RecordLines(), lines);
    EXPECT_EQ(RecordedKibibytes(), 1u);
}

/* A record that is cut, changed or not one at all is damaged: nothing is
   taken from it. */
TEST_F(Record, DamagedRecordsAreRefused)
{
    RecordFile("/x/a.txt", 5, 0x1234ABCD, 0);
    RecordGroup("App", 1);
    ASSERT_TRUE(WriteRecordFile(Path().data(), Root()));
    const std::string good = ReadFile(Path());
    ResetRecord();

    std::string flipped = good;
    flipped[30] ^= 1;
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"cut inside the end line", good.substr(0, good.size() - 4)},
        {"cut before the end line", good.substr(0, good.find("end\t"))},
        {"a byte changed", flipped},
        {"another header", "qel install record 2\n" + good.substr(good.find('\n') + 1)},
        {"a line after the end", good + "file\t/x/b\t1\t00000001\t0\n"},
        {"a field missing, end line right", Sealed(RECORD_HEADER "file\t/x/a\t1\t00000001\n")},
        {"an unknown line, end line right", Sealed(RECORD_HEADER "delete\t/\n")},
        {"a broken escape, end line right", Sealed(RECORD_HEADER "folder\t/x/%0\n")},
        {"an escaped NUL, end line right", Sealed(RECORD_HEADER "folder\t/x/%00\n")},
        {"empty", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        WriteFile(Path(), c.second);
        EXPECT_EQ(MergeRecordFile(Path().c_str()), RECORD_DAMAGED);
        EXPECT_EQ(RecordLines(), "");
    }
    WriteFile(Path(), Sealed(RECORD_HEADER "folder\t/x/%25\n"));
    EXPECT_EQ(MergeRecordFile(Path().c_str()), RECORD_READ);
    EXPECT_EQ(RecordLines(), "folder|/x/%\n");
    Shell("rm -f '" + Path() + "'");
    EXPECT_EQ(MergeRecordFile(Path().c_str()), RECORD_NONE);
}

/* The demo's script with a payload of nested folders. */
void BuildProduct(Installer &installer)
{
    Shell("mkdir -p '" + installer.dir + "/payload/bin' '" + installer.dir + "/payload/docs/guide'");
    installer.Add("readme.txt", "read me\n");
    WriteFile(installer.dir + "/payload/bin/tool.sh", "#!/bin/sh\necho tool\n");
    WriteFile(installer.dir + "/payload/docs/guide/a.txt", "guide\n");
    installer.names.push_back("bin");
    installer.names.push_back("docs");
    installer.Build(ReadFile(std::string(QEL_SOURCE_DIR) + "/examples/install.txt"), "-m3");
}

/* Everything an installation can leave behind, as the test sees it. */
struct Traces {
    Installer &installer;

    std::string Registry() { return ReadFile(installer.dir + "/config/qel/registry"); }
    std::string Menus()
    {
        return ReadFile(installer.dir + "/data/desktop-directories/qel-qel-demo.directory") +
               ReadFile(installer.dir + "/config/menus/applications-merged/qel-qel-demo.menu") +
               ReadFile(installer.dir + "/data/applications/qel-qel-demo-qel-demo.desktop");
    }
    int Uninstall(const std::string &switches)
    {
        return Shell("cd '" + installer.dir + "' && env -u QEL_ANSWERS HOME='" + installer.dir + "' XDG_DATA_HOME='" +
                     installer.dir + "/data' XDG_CONFIG_HOME='" + installer.dir + "/config' ./inst/uninstall " +
                     switches + " >out.txt 2>err.txt </dev/null");
    }
    int UninstallAnswered(const std::string &answers)
    {
        WriteFile(installer.dir + "/answers.txt", answers);
        return Shell("cd '" + installer.dir + "' && env HOME='" + installer.dir + "' XDG_DATA_HOME='" +
                     installer.dir + "/data' XDG_CONFIG_HOME='" + installer.dir +
                     "/config' QEL_ANSWERS=answers.txt ./inst/uninstall >out.txt 2>err.txt");
    }
    std::string Err() { return ReadFile(installer.dir + "/err.txt"); }
};

int InstallSilently(Installer &installer)
{
    return installer.RunWith("/S \"/D=" + installer.dir + "/inst\"");
}

/* Installed silently, one file changed, uninstalled silently: everything
   else is gone (files, folders, launcher, menu folder and file, registry
   values, the product's entry, the uninstaller and its record), the changed
   file is kept and named. */
TEST(Uninstall, SilentUninstallKeepsOnlyTheChangedFile)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("uninstall-silent");
    BuildProduct(installer);
    Traces traces{installer};
    ASSERT_EQ(InstallSilently(installer), 0) << ReadFile(installer.dir + "/err.txt");
    EXPECT_EQ(installer.Installed("docs/guide/a.txt"), "guide\n");
    EXPECT_TRUE(Exists(installer.dir + "/inst/uninstall"));
    EXPECT_NE(traces.Registry().find("Uninstall\\QelDemo]"), std::string::npos) << traces.Registry();
    EXPECT_NE(traces.Registry().find("QuietUninstallString=\"" + installer.dir + "/inst/uninstall\" --silent"),
              std::string::npos)
        << traces.Registry();
    EXPECT_NE(traces.Menus(), "");

    WriteFile(installer.dir + "/inst/docs/guide/a.txt", "my own notes\n");
    EXPECT_EQ(traces.Uninstall("/S /LOG=uninstall.txt"), 0) << traces.Err();
    std::string log = ReadFile(installer.dir + "/uninstall.txt");
    EXPECT_NE(log.find("kept (changed since the installation): " + installer.dir + "/inst/docs/guide/a.txt"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("status 0: the uninstall ran to its end"), std::string::npos) << log;
    EXPECT_EQ(installer.Installed("docs/guide/a.txt"), "my own notes\n");
    EXPECT_EQ(Shell("cd '" + installer.dir + "/inst' && test \"$(find . | sort | tr '\\n' ' ')\" = "
                    "'. ./docs ./docs/guide ./docs/guide/a.txt '"),
              0)
        << "only the changed file and its folders are left";
    EXPECT_EQ(traces.Menus(), "");
    EXPECT_EQ(traces.Registry().find("qeldemo"), std::string::npos) << traces.Registry();
    EXPECT_EQ(traces.Registry().find("QelDemo"), std::string::npos) << traces.Registry();
    EXPECT_EQ(traces.Err() + ReadFile(installer.dir + "/out.txt"), "") << "a silent run shows nothing";
}

/* A second installation over the first merges into its record: one
   uninstall leaves nothing, not even the destination. */
TEST(Uninstall, ASecondInstallationOverTheFirstLeavesNothingBehind)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("uninstall-twice");
    BuildProduct(installer);
    Traces traces{installer};
    ASSERT_EQ(InstallSilently(installer), 0);
    ASSERT_EQ(InstallSilently(installer), 0);
    EXPECT_EQ(traces.UninstallAnswered("dialog ConfirmUninstall\n"
                                       "expect 100 Do you want to remove Qel Demo and everything its installation "
                                       "added to this computer?\npress 1\n"),
              0)
        << traces.Err();
    EXPECT_FALSE(Exists(installer.dir + "/inst"));
    EXPECT_EQ(traces.Menus(), "");
    EXPECT_EQ(traces.Registry().find("QelDemo"), std::string::npos) << traces.Registry();
    EXPECT_NE(traces.Err().find("Qel Demo has been removed from this computer."), std::string::npos) << traces.Err();
}

/* Cancel in the confirmation removes nothing (255); a damaged record is
   said so and removes nothing (2), as does a missing one; the uninstaller
   lists and checks nothing. */
TEST(Uninstall, CancelAndDamagedRecordRemoveNothing)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("uninstall-refused");
    BuildProduct(installer);
    Traces traces{installer};
    ASSERT_EQ(InstallSilently(installer), 0);
    std::string registry = traces.Registry();
    EXPECT_EQ(traces.UninstallAnswered("dialog ConfirmUninstall\npress 2\n"), 255) << traces.Err();
    EXPECT_EQ(traces.Uninstall("/LIST"), 2);
    std::string record = ReadFile(installer.dir + "/inst/uninstall.log");
    std::string damaged = record;
    damaged[damaged.size() / 2] ^= 0x20;
    WriteFile(installer.dir + "/inst/uninstall.log", damaged);
    EXPECT_EQ(traces.Uninstall("/S /LOG=uninstall.txt"), 2);
    EXPECT_NE(ReadFile(installer.dir + "/uninstall.txt").find("cannot read its install record"), std::string::npos);
    /* a record that is gone is said so, not taken for a damaged installer */
    Shell("mv '" + installer.dir + "/inst/uninstall.log' '" + installer.dir + "/record.saved'");
    EXPECT_EQ(traces.Uninstall("/S /LOG=uninstall.txt"), 2);
    EXPECT_NE(ReadFile(installer.dir + "/uninstall.txt").find("finds no install record"), std::string::npos)
        << ReadFile(installer.dir + "/uninstall.txt");
    EXPECT_EQ(installer.Installed("readme.txt"), "read me\n");
    EXPECT_EQ(installer.Installed("bin/tool.sh"), "#!/bin/sh\necho tool\n");
    EXPECT_EQ(traces.Registry(), registry);
    EXPECT_NE(traces.Menus(), "");
}

/* A sealed record without its product line is whole, not damaged: what it
   lists is removed (0), and the confirmation names the folder instead. */
TEST(Uninstall, ASealedRecordWithoutItsProductLineIsWhole)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("uninstall-no-product");
    BuildProduct(installer);
    Traces traces{installer};
    ASSERT_EQ(InstallSilently(installer), 0);
    std::string record = ReadFile(installer.dir + "/inst/uninstall.log");
    size_t product = record.find("\nproduct\t");
    ASSERT_NE(product, std::string::npos) << record;
    record.erase(product + 1, record.find('\n', product + 1) - product);
    record.resize(record.rfind("\nend\t") + 1);
    WriteFile(installer.dir + "/inst/uninstall.log", Sealed(record));
    EXPECT_EQ(traces.UninstallAnswered("dialog ConfirmUninstall\nexpect 100 Do you want to remove " + installer.dir +
                                       "/inst/ and everything its installation added to this computer?\npress 1\n"),
              0)
        << traces.Err();
    EXPECT_FALSE(Exists(installer.dir + "/inst/readme.txt"));
    EXPECT_FALSE(Exists(installer.dir + "/inst/bin/tool.sh"));
}

/* A record rewritten and sealed anew by whoever can write the folder
   makes the uninstaller take nothing outside its installation: files and
   folders elsewhere, a way out through .., shortcuts outside the program
   menu are refused (status 1) and stay. */
TEST(Uninstall, ARewrittenRecordTakesNothingOutsideItsInstallation)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("uninstall-rewritten");
    BuildProduct(installer);
    Traces traces{installer};
    ASSERT_EQ(InstallSilently(installer), 0);
    std::string outside = installer.dir + "/outside";
    Shell("mkdir -p '" + outside + "/empty' && echo victim > '" + outside + "/victim.txt' && echo link > '" + outside +
          "/victim.lnk'");
    std::string module = outside, inst = installer.dir + "/inst";
    for (std::string *path : {&module, &inst})
        for (char &c : *path)
            c = c == '/' ? '\\' : c;
    std::string record = ReadFile(installer.dir + "/inst/uninstall.log");
    record.resize(record.rfind("\nend\t") + 1);
    record += "file\t" + module + "\\victim.txt\t7\t" + "00000000\t0\n" + "file\t" + inst +
              "\\..\\outside\\victim.txt\t7\t00000000\t0\n" + "folder\t" + module + "\\empty\n" + "link\t" +
              module + "\\victim.lnk\n" + "menu\t" + module + "\n";
    WriteFile(installer.dir + "/inst/uninstall.log", Sealed(record));
    EXPECT_EQ(traces.Uninstall("--silent --log uninstall.txt"), 1) << traces.Err();
    EXPECT_EQ(ReadFile(outside + "/victim.txt"), "victim\n");
    EXPECT_EQ(ReadFile(outside + "/victim.lnk"), "link\n");
    EXPECT_TRUE(Exists(outside + "/empty"));
    EXPECT_NE(ReadFile(installer.dir + "/uninstall.txt").find("refused"), std::string::npos)
        << ReadFile(installer.dir + "/uninstall.txt");
}

/* What was there before the installation comes back or stays: a registry
   value's old text, a program group with the user's own item in it. */
TEST(Uninstall, WhatWasThereBeforeIsRestoredOrKept)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("uninstall-before");
    BuildProduct(installer);
    Traces traces{installer};
    Shell("mkdir -p '" + installer.dir + "/config/qel' '" + installer.dir + "/data/desktop-directories' '" +
          installer.dir + "/data/applications'");
    WriteFile(installer.dir + "/config/qel/registry", "[HKEY_CLASSES_ROOT\\.qeldemo]\n=Older.Document\n");
    WriteFile(installer.dir + "/data/desktop-directories/qel-qel-demo.directory",
              "[Desktop Entry]\nType=Directory\nName=Qel Demo\n");
    const std::string mine = "[Desktop Entry]\nType=Application\nExec=mine\nName=Mine\nCategories=X-qel-qel-demo;\n";
    WriteFile(installer.dir + "/data/applications/qel-qel-demo-mine.desktop", mine);
    ASSERT_EQ(InstallSilently(installer), 0);
    EXPECT_NE(traces.Registry().find("=QelDemo.Document"), std::string::npos);
    EXPECT_NE(ReadFile(installer.dir + "/inst/uninstall.log").find("group\tQel Demo\t0\n"), std::string::npos)
        << "the server told that the group was there";

    EXPECT_EQ(traces.Uninstall("--silent --log uninstall.txt"), 0) << traces.Err();
    EXPECT_NE(traces.Registry().find("[HKEY_CLASSES_ROOT\\.qeldemo]\n=Older.Document\n"), std::string::npos)
        << traces.Registry();
    EXPECT_EQ(ReadFile(installer.dir + "/data/applications/qel-qel-demo-mine.desktop"), mine);
    EXPECT_TRUE(Exists(installer.dir + "/data/desktop-directories/qel-qel-demo.directory"))
        << "a group that was there stays";
    EXPECT_FALSE(Exists(installer.dir + "/data/applications/qel-qel-demo-qel-demo.desktop"));
    EXPECT_FALSE(Exists(installer.dir + "/inst"));
}

/* A file that cannot be removed is named, the run ends with 1, and the
   record keeps it, with the uninstaller and the product's entry, so that a
   second run finishes the work. */
TEST(Uninstall, WhatCannotBeRemovedStaysForTheNextRun)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("uninstall-again");
    BuildProduct(installer);
    Traces traces{installer};
    ASSERT_EQ(InstallSilently(installer), 0);
    /* a folder where the file was cannot be read as the file */
    Shell("cd '" + installer.dir + "/inst' && rm readme.txt && mkdir -p readme.txt/inner");
    /* a value the user set since stays, on purpose */
    Shell("sed -i 's/^=QelDemo.Document$/=Mine.Document/' '" + installer.dir + "/config/qel/registry'");
    EXPECT_EQ(traces.Uninstall("/S /LOG=uninstall.txt"), 1);
    std::string log = ReadFile(installer.dir + "/uninstall.txt");
    EXPECT_NE(log.find("registry value kept (changed since the installation): .qeldemo\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("registry value removed: .qeldemo\n"), std::string::npos) << log;
    EXPECT_NE(traces.Registry().find("=Mine.Document"), std::string::npos) << traces.Registry();
    EXPECT_NE(log.find("not removed (it cannot be read): " + installer.dir + "/inst/readme.txt (Is a directory)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Mend what the reasons say, then start the uninstaller again."), std::string::npos) << log;
    EXPECT_TRUE(Exists(installer.dir + "/inst/uninstall"));
    EXPECT_FALSE(Exists(installer.dir + "/inst/bin"));
    EXPECT_NE(traces.Registry().find("Uninstall\\QelDemo]"), std::string::npos);
    std::string record = ReadFile(installer.dir + "/inst/uninstall.log");
    EXPECT_NE(record.find("readme.txt"), std::string::npos);
    EXPECT_EQ(record.find("tool.sh"), std::string::npos) << "what is gone leaves the record";

    Shell("rm -r '" + installer.dir + "/inst/readme.txt'");
    EXPECT_EQ(traces.Uninstall("/S"), 0) << traces.Err();
    EXPECT_FALSE(Exists(installer.dir + "/inst"));
    EXPECT_EQ(traces.Registry().find("QelDemo"), std::string::npos);
}

/* What the user may not remove is named with the system's reason, and the
   advice says who may: the user who installed it. */
TEST(Uninstall, WhatTheUserMayNotRemoveIsNamedWithTheReason)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    if (geteuid() != 0)
        GTEST_SKIP() << "uninstalling as another user needs root";
    Installer installer("uninstall-denied");
    BuildProduct(installer);
    ASSERT_EQ(InstallSilently(installer), 0);
    Shell("mkdir -p '" + installer.dir + "/logs' && chmod 0777 '" + installer.dir + "/logs'");
    int code = Shell("cd '" + installer.dir + "' && env -u QEL_ANSWERS HOME='" + installer.dir + "' XDG_DATA_HOME='" +
                     installer.dir + "/data' XDG_CONFIG_HOME='" + installer.dir +
                     "/config' setpriv --reuid=65534 --regid=65534 --clear-groups ./inst/uninstall /S "
                     "/LOG=logs/uninstall.txt >/dev/null 2>&1");
    EXPECT_EQ(code, 1);
    std::string log = ReadFile(installer.dir + "/logs/uninstall.txt");
    EXPECT_NE(log.find("not removed: " + installer.dir + "/inst/readme.txt (Permission denied)"), std::string::npos)
        << log;
    EXPECT_NE(log.find("You may not remove them: start the uninstaller again as the user who installed the program"),
              std::string::npos)
        << log;
    EXPECT_TRUE(Exists(installer.dir + "/inst/readme.txt"));
}

} // namespace
