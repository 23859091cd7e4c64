/*
 * The installer's command line: the parser, and real runs of the native
 * module with its switches (silent installs into a given folder with a log,
 * answers files carried out by the module itself, checking and listing).
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "module/installer.h"
#include "platform/common/switch_line.h"
#include "shell/command_line.h"
#include "support/archive_builder.h"
#include "support/files.h"

namespace {

/* Parses a command line as Windows gives it: one text, split into the
   installer's items. */
int ParseLine(const std::string &line)
{
    std::vector<char> buffer(line.size() + 1);
    std::vector<char *> items(line.size() / 2 + 1);
    int count = SplitSwitchLine(line.c_str(), buffer.data(), items.data(), (int)items.size());
    return ParseCommandLine(count, items.data());
}

/* A path option as its user reads it: the module keeps its own form. */
std::string Shown(const char *path)
{
    std::string shown = path;
    PlatformShowPath(shown.data());
    return shown.c_str();
}

/* Parses a list of arguments as Linux gives them. */
int ParseList(std::vector<std::string> list)
{
    std::vector<char *> items;
    for (std::string &item : list)
        items.push_back(item.data());
    return ParseCommandLine((int)items.size(), items.data());
}

TEST(CommandLine, SwitchesInBothFormsAndTheirValues)
{
    struct Case {
        const char *line;
        int ok, silent, check, list, help;
        const char *target, *log, *answers, *refused;
    } cases[] = {
        {"", 1, 0, 0, 0, 0, "", "", "", ""},
        {"/S", 1, 1, 0, 0, 0, "", "", "", ""},
        {"/s --check", 1, 1, 1, 0, 0, "", "", "", ""},
        {"--silent --list", 1, 1, 0, 1, 0, "", "", "", ""},
        {"/S /D=C:\\Program Files\\My App  ", 1, 1, 0, 0, 0, "C:\\Program Files\\My App", "", "", ""},
        {"/D=\"C:\\quoted dir\"", 1, 0, 0, 0, 0, "C:\\quoted dir", "", "", ""},
        /* a Linux path (here) is kept in the module's form */
        {"/S \"/D=/opt/quoted whole\"", 1, 1, 0, 0, 0, "\\opt\\quoted whole", "", "", ""},
        {"/D=C:\\x /S", 1, 0, 0, 0, 0, "C:\\x /S", "", "", ""},
        {"--target /opt/my tool", 0, 0, 0, 0, 0, "\\opt\\my", "", "", "tool"},
        {"--target \"/opt/my tool\" --silent", 1, 1, 0, 0, 0, "\\opt\\my tool", "", "", ""},
        {"--target=/opt/x", 1, 0, 0, 0, 0, "\\opt\\x", "", "", ""},
        {"/LOG=\"C:\\my logs\\setup.txt\" /ANSWERS=a.txt", 1, 0, 0, 0, 0, "", "C:\\my logs\\setup.txt", "a.txt", ""},
        {"/log=x.txt --answers b.txt", 1, 0, 0, 0, 0, "", "x.txt", "b.txt", ""},
        {"--log=y.txt", 1, 0, 0, 0, 0, "", "y.txt", "", ""},
        {"/?", 1, 0, 0, 0, 1, "", "", "", ""},
        {"/h", 1, 0, 0, 0, 1, "", "", "", ""},
        {"--help", 1, 0, 0, 0, 1, "", "", "", ""},
        {"-h", 1, 0, 0, 0, 1, "", "", "", ""},
        {"/X", 0, 0, 0, 0, 0, "", "", "", "/X"},
        {"/S /Silent", 0, 1, 0, 0, 0, "", "", "", "/Silent"},
        {"/S=1", 0, 0, 0, 0, 0, "", "", "", "/S=1"},
        {"--log", 0, 0, 0, 0, 0, "", "", "", "--log"},
        {"/LOG", 0, 0, 0, 0, 0, "", "", "", "/LOG"},
        {"/LOG=", 0, 0, 0, 0, 0, "", "", "", "/LOG="},
        {"setup.exe", 0, 0, 0, 0, 0, "", "", "", "setup.exe"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ParseLine(c.line), c.ok);
        EXPECT_EQ(runOptions.silent, c.silent);
        EXPECT_EQ(runOptions.check, c.check);
        EXPECT_EQ(runOptions.list, c.list);
        EXPECT_EQ(runOptions.help, c.help);
        EXPECT_STREQ(runOptions.target, c.target);
        EXPECT_STREQ(runOptions.logPath, c.log);
        EXPECT_STREQ(runOptions.answers, c.answers);
        EXPECT_STREQ(runOptions.refused, c.refused);
    }
    ParseLine("");
}

/* On Linux each argument is taken as it came: blanks, quotation marks,
   backslashes and UTF-8 stay (a backslash of a Linux name is no separator),
   /D= is one argument like the others, and a value too long for its field
   is refused rather than cut. */
TEST(CommandLine, ArgumentsAreTakenAsTheListTheyAre)
{
    std::string longPath(PATH_SIZE, 'x');
    /* 259 characters are taken, whatever bytes they take; 260 are not */
    std::string accents = "/";
    for (int i = 0; i < 258; i++)
        accents += "\xc3\xa9";
    struct Case {
        std::vector<std::string> items;
        int ok;
        const char *target, *log, *answers, *refused;
        int silent;
    } cases[] = {
        {{"--target", "/tmp/x/Back\\slash \"q\""}, 1, "/tmp/x/Back\\slash \"q\"", "", "", "", 0},
        {{"/D=/tmp/x/Caf\u00e9 Programs", "/S"}, 1, "/tmp/x/Caf\u00e9 Programs", "", "", "", 1},
        {{"--log", "/tmp/\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0438/log.txt", "--answers=/tmp/r\u00e9ponses.txt"},
         1, "", "/tmp/\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0438/log.txt", "/tmp/r\u00e9ponses.txt", "", 0},
        {{"/D=\"/opt/quoted\""}, 1, "\"/opt/quoted\"", "", "", "", 0},
        {{"--target", "--silent"}, 1, "--silent", "", "", "", 0},
        {{"--target"}, 0, "", "", "", "--target", 0},
        {{"/D="}, 0, "", "", "", "/D=", 0},
        {{"/S", ""}, 0, "", "", "", "\"\"", 1},
        {{"/D=" + longPath}, 0, "", "", "", "", 0},
        {{"--log", longPath}, 0, "", "", "", "--log", 0},
        {{"--target", accents}, 1, accents.c_str(), "", "", "", 0},
        {{"--target", accents + "e"}, 0, "", "", "", "--target", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.items[0]);
        EXPECT_EQ(ParseList(c.items), c.ok);
        EXPECT_EQ(Shown(runOptions.target), c.target);
        EXPECT_EQ(Shown(runOptions.logPath), c.log);
        EXPECT_EQ(Shown(runOptions.answers), c.answers);
        if (c.refused[0]) {
            EXPECT_STREQ(runOptions.refused, c.refused);
        }
        EXPECT_EQ(runOptions.silent, c.silent);
    }
    ParseList({});
}

/* What follows -- is the script's; a switch without its value says what it
   needs; a file or folder given with ~/ after "=" is the home folder's. */
TEST(CommandLine, WhatASwitchNeedsAndWhatFollowsTheSwitches)
{
    /* the options keep pointers into the list: it lives as long as they are read */
    std::vector<std::string> list{"--silent", "--", "wantIcons=0", "Docs", "--target"};
    std::vector<char *> items;
    for (std::string &item : list)
        items.push_back(item.data());
    EXPECT_EQ(ParseCommandLine((int)items.size(), items.data()), 1);
    EXPECT_EQ(runOptions.silent, 1);
    ASSERT_EQ(runOptions.argumentCount, 3);
    EXPECT_STREQ(runOptions.arguments[0], "wantIcons=0");
    EXPECT_STREQ(runOptions.arguments[2], "--target");
    EXPECT_STREQ(runOptions.target, "");
    EXPECT_EQ(ParseList({"--info", "/VERSION", "--nodiskspace"}), 1);
    EXPECT_EQ(runOptions.info + runOptions.version + runOptions.noDiskSpace, 3);
    struct Case {
        std::vector<std::string> items;
        const char *refused, *needs;
    } cases[] = {
        {{"--target"}, "--target", "a folder"},
        {{"--target", ""}, "--target", "a folder"},
        {{"--log="}, "--log", "a file"},
        {{"/D="}, "/D=", "a folder"},
        {{"--answers"}, "--answers", "a file"},
        {{"--frobnicate"}, "--frobnicate", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.items[0]);
        EXPECT_EQ(ParseList(c.items), 0);
        EXPECT_STREQ(runOptions.refused, c.refused);
        EXPECT_STREQ(runOptions.needs, c.needs);
    }
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(ParseList({"--log=~/setup.log", "--answers", "~x"}), 1);
    EXPECT_STREQ(runOptions.logPath, "\\home\\ann\\setup.log"); /* in the module's form */
    EXPECT_STREQ(runOptions.answers, "~x") << "only ~ before a slash is the home folder";
    setenv("HOME", home.c_str(), 1);
    ParseList({});
}

/* The demo's payload and script: the standard dialogs, a licence, a menu
   entry and a registry value. */
void BuildDemo(Installer &installer)
{
    installer.Add("readme.txt", "read me\n");
    installer.Add("tool.sh", "#!/bin/sh\necho tool\n");
    std::string script = ReadFile(std::string(QEL_SOURCE_DIR) + "/examples/install.txt");
    installer.Build(script, "-m3");
}

TEST(Switches, HelpAndAnUnknownSwitch)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("switches-help");
    BuildDemo(installer);
    for (const char *help : {"--help", "/?"}) {
        EXPECT_EQ(installer.RunWith(help), 0);
        EXPECT_NE(ReadFile(installer.dir + "/out.txt").find("/S, --silent"), std::string::npos);
    }
    EXPECT_EQ(installer.RunWith("/Q"), 2);
    EXPECT_NE(ReadFile(installer.dir + "/err.txt").find("does not know the switch /Q. Start it with --help for"),
              std::string::npos)
        << ReadFile(installer.dir + "/err.txt");
    EXPECT_EQ(installer.RunWith("--target"), 2);
    EXPECT_NE(ReadFile(installer.dir + "/err.txt").find("The switch --target needs a folder after it"),
              std::string::npos)
        << ReadFile(installer.dir + "/err.txt");
    EXPECT_FALSE(Exists(installer.dir + "/inst"));

    /* --version and --info say what the installer holds, and install nothing */
    EXPECT_EQ(installer.RunWith("--version"), 0);
    EXPECT_EQ(ReadFile(installer.dir + "/out.txt"), "Qel Demo 1.0 (Qel)\n");
    EXPECT_EQ(installer.RunWith("--info --target '" + installer.dir + "/elsewhere'"), 0);
    EXPECT_EQ(ReadFile(installer.dir + "/out.txt"), "Product: Qel Demo 1.0 (Qel)\nFiles:   2, 2 KiB unpacked\n"
                                                    "Folder:  " + installer.dir + "/elsewhere/\n");
    EXPECT_FALSE(Exists(installer.dir + "/elsewhere"));
}

/* The arguments after -- are variables of the script, which a run tests. */
TEST(Switches, ArgumentsAfterTheSwitchesAreTheScriptsVariables)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("switches-variables");
    installer.Add("a.txt", "a\n");
    installer.Add("docs.txt", "docs\n");
    installer.Build("Setup\n{\nSetDestination inst\nInclude a.txt\nIf Docs\n{\nInclude docs.txt\n}\n"
                    "If wantIcons\n{\nInclude nothing.txt\n}\nExtract\n}\n");
    EXPECT_EQ(installer.RunWith("/S"), 0) << ReadFile(installer.dir + "/err.txt");
    EXPECT_FALSE(Exists(installer.dir + "/inst/docs.txt"));
    Shell("rm -rf '" + installer.dir + "/inst'");
    EXPECT_EQ(installer.RunWith("/S -- Docs wantIcons=0 Silent=0"), 0) << ReadFile(installer.dir + "/err.txt");
    EXPECT_EQ(installer.Installed("docs.txt"), "docs\n");
    EXPECT_EQ(installer.Installed("a.txt"), "a\n");
}

/* A silent run answers the standard dialogs with their defaults and logs
   every file; a folder with a blank in it is taken whole from /D=. */
TEST(Switches, SilentInstallIntoTheGivenFolderWithALog)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("switches-silent");
    BuildDemo(installer);
    std::string target = installer.dir + "/my target";
    EXPECT_EQ(installer.RunWith("/S /LOG=run.log \"/D=" + target + "\""), 0) << ReadFile(installer.dir + "/err.txt");
    EXPECT_EQ(ReadFile(target + "/readme.txt"), "read me\n");
    std::string log = ReadFile(installer.dir + "/run.log");
    for (const char *line : {"written: ", "readme.txt\n", "tool.sh\n", "program group command: [CreateGroup(\"Qel Demo\")]",
                             "registry value set: .qeldemo", "status 0: the installation ran to its end"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in:\n" << log;
    EXPECT_EQ(ReadFile(installer.dir + "/out.txt") + ReadFile(installer.dir + "/err.txt"), "") << "nothing shown";

    /* the long forms on Linux, the same run; each argument is taken as it
       came, quotation marks and all */
    target = installer.dir + "/say \"q\" here";
    EXPECT_EQ(installer.RunWith("--silent --log run2.log --target '" + target + "'"), 0);
    EXPECT_EQ(ReadFile(target + "/readme.txt"), "read me\n");
}

/* A dialog that its default cannot answer (a licence that must be accepted
   by hand) ends a silent run with 254 and says which in the log. */
TEST(Switches, ASilentRunEndsOnADialogItCannotAnswer)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("switches-cannot-answer");
    installer.Add("readme.txt", "x");
    installer.Build("Setup\n{\nOpenDialog Licence\nSetDestination inst\nInclude *.*\nExtract\n}\n"
                    "Licence:\n{\nDisable $1\n}\nLicence:$1\n{\nCloseDialog\n}\n");
    EXPECT_EQ(installer.RunWith("/S /LOG=run.log"), 254);
    EXPECT_NE(ReadFile(installer.dir + "/run.log").find("dialog cannot be answered in a silent run: Licence"),
              std::string::npos)
        << ReadFile(installer.dir + "/run.log");
    EXPECT_FALSE(Exists(installer.dir + "/inst"));
}

/* The module carries out an answers file itself; one that ends too early
   ends the run with 254 and the line it stopped at, unless /S takes the
   rest. */
TEST(Switches, AnswersFileCarriedOutByTheModule)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("switches-answers");
    BuildDemo(installer);
    std::string target = installer.dir + "/inst";
    WriteFile(installer.dir + "/all.txt", "dialog Welcome\npress 1\ndialog Licence\ncheck 102 1\npress 1\n"
                                          "dialog Destination\ntype 101 " + target + "\npress 1\n"
                                          "dialog Progress\npress 1\ndialog Finish\nexpect 100 Qel Demo is installed\n"
                                          "press 1\n");
    EXPECT_EQ(installer.RunWith("--answers all.txt"), 0) << ReadFile(installer.dir + "/err.txt");
    EXPECT_EQ(installer.Installed("readme.txt"), "read me\n");

    Shell("rm -rf '" + target + "'");
    WriteFile(installer.dir + "/short.txt", "dialog Welcome\npress 1\n");
    EXPECT_EQ(installer.RunWith("/ANSWERS=short.txt"), 254);
    EXPECT_NE(ReadFile(installer.dir + "/err.txt").find("answers line 3"), std::string::npos)
        << ReadFile(installer.dir + "/err.txt");
    EXPECT_EQ(installer.RunWith("/ANSWERS=short.txt /S \"/D=" + target + "\""), 0);
    EXPECT_EQ(installer.Installed("readme.txt"), "read me\n");
}

/* One interpreter reads answers files, whether the layer's QEL_ANSWERS or
   the module's own --answers: the same lines, a progress bar's percent
   among them, install the same way. */
TEST(Switches, OneAnswersFileDrivesBothWays)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("switches-answers-both");
    BuildDemo(installer);
    std::string target = installer.dir + "/inst";
    std::string answers = "dialog Welcome\npress 1\ndialog Licence\ncheck 102 1\npress 1\n"
                          "dialog Destination\ntype 101 " + target + "\npress 1\n"
                          "dialog Progress\nexpect 105 0%\npress 1\ndialog Finish\npress 1\n";
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "--answers" : "QEL_ANSWERS");
        Shell("rm -rf '" + target + "'");
        WriteFile(installer.dir + "/both.txt", answers);
        int code = own ? installer.RunWith("--answers both.txt") : installer.Run(answers);
        EXPECT_EQ(code, 0) << ReadFile(installer.dir + "/err.txt");
        EXPECT_EQ(installer.Installed("readme.txt"), "read me\n");
    }
}

/* /CHECK tests every file and writes nothing; /LIST prints them. */
TEST(Switches, CheckAndList)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("switches-check");
    BuildDemo(installer);
    EXPECT_EQ(installer.RunWith("/CHECK"), 0);
    EXPECT_NE(ReadFile(installer.dir + "/out.txt").find("intact"), std::string::npos);
    EXPECT_EQ(installer.RunWith("--list"), 0);
    EXPECT_NE(ReadFile(installer.dir + "/out.txt").find("           8  readme.txt\n"), std::string::npos)
        << ReadFile(installer.dir + "/out.txt");

    std::string archive = ReadFile(installer.dir + "/archive.qel");
    archive[archive.size() - 3] ^= 0x10;
    /* the integrity record says the installer is damaged; the check goes
       on to name what is */
    installer.Join(archive);
    EXPECT_EQ(installer.RunWith("--check"), 2);
    EXPECT_NE(ReadFile(installer.dir + "/out.txt").find("failed (damaged)"), std::string::npos)
        << ReadFile(installer.dir + "/out.txt");
    /* without one, the file's own check says which file */
    installer.Join(qeltest::WithoutIntegrityRecord(archive));
    EXPECT_EQ(installer.RunWith("--check"), 3);
    EXPECT_NE(ReadFile(installer.dir + "/out.txt").find("failed (damaged)"), std::string::npos)
        << ReadFile(installer.dir + "/out.txt");
    EXPECT_FALSE(Exists(installer.dir + "/inst"));
}

} // namespace

namespace {

/* A plain user, who may not write to /opt, installs silently into the
   per-user folder ~/.local/opt with exit 0. As root the run is made as the
   user nobody. */
TEST(Switches, APlainUserInstallsSilentlyIntoThePerUserFolder)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    bool root = geteuid() == 0;
    if (root && Shell("command -v setpriv >/dev/null") != 0)
        GTEST_SKIP() << "no setpriv to run as a plain user";
    Installer installer("switches-plain-user");
    BuildDemo(installer);
    char pattern[] = "/tmp/qel-plain-user-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    std::string home = pattern;
    Shell("cp '" + installer.dir + "/setup' '" + home + "/setup' && chmod 0777 '" + home + "' && chmod 0755 '" + home +
          "/setup'");
    if (root)
        Shell("chown -R 65534:65534 '" + home + "'");
    std::string as = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    int code = Shell("cd '" + home + "' && env -i PATH=/usr/bin:/bin HOME='" + home + "' " + as +
                     "./setup --silent >out.txt 2>&1");
    EXPECT_EQ(code, 0) << ReadFile(home + "/out.txt");
    EXPECT_EQ(ReadFile(home + "/.local/opt/Qel Demo/readme.txt"), "read me\n");
    EXPECT_TRUE(Exists(home + "/.local/share/applications")) << "the launcher goes to the user's own menu";
    Shell("rm -rf '" + home + "'");
}

} // namespace
