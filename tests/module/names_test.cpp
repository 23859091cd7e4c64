/*
 * Names outside code page 1252 on Linux: the real module run from folders
 * of Russian, Chinese and Greek desktops into folders of the same scripts,
 * scripts in UTF-8 (with or without a byte-order mark) and in code page
 * 1252, a folder whose Linux name holds a backslash, and a system without
 * /proc.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "module/installer.h"
#include "support/files.h"

namespace {

void BuildDemo(Installer &installer)
{
    installer.Add("readme.txt", "read me\n");
    installer.Add("tool.sh", "#!/bin/sh\necho tool\n");
    std::string script = ReadFile(std::string(QEL_SOURCE_DIR) + "/examples/install.txt");
    installer.Build(script, "-m3");
}

std::string Quoted(const std::string &path)
{
    return "'" + path + "'";
}

/* The demo installer copied into a localised Downloads folder installs into
   a folder of the same script, from the command line and from an answers
   file that lies there too, and its log names every path as it is. */
TEST(Names, TheDemoInstallsFromAndIntoFoldersOfEveryScript)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("names-folders");
    BuildDemo(installer);
    struct Case {
        const char *downloads, *target, *log, *typed;
    } cases[] = {
        {"Загрузки", "Мои программы", "журнал.txt", "Выбранная папка"},
        {"下载", "我的程序", "日志.txt", "选择的文件夹"},
        {"Λήψεις", "Προγράμματα", "ημερολόγιο.txt", "Café Öffnen"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.downloads);
        std::string folder = installer.dir + "/" + c.downloads;
        std::string target = folder + "/" + c.target, log = folder + "/" + c.log;
        Shell("mkdir -p " + Quoted(folder) + " && cp '" + installer.dir + "/setup' " + Quoted(folder));
        std::string run = "cd " + Quoted(folder) + " && env -u QEL_ANSWERS HOME='" + installer.dir + "' XDG_DATA_HOME='" +
                          installer.dir + "/data' XDG_CONFIG_HOME='" + installer.dir + "/config' ./setup ";
        EXPECT_EQ(Shell(run + "--silent --target " + Quoted(target) + " --log " + Quoted(log) + " 2>err.txt"), 0)
            << ReadFile(folder + "/err.txt");
        EXPECT_EQ(ReadFile(target + "/readme.txt"), "read me\n");
        std::string written = ReadFile(log);
        for (const std::string &line : {"installer: " + folder + "/setup\n", "destination: " + target + "/\n",
                                        "written: " + target + "/readme.txt\n"})
            EXPECT_NE(written.find(line), std::string::npos) << line << "in:\n" << written;

        std::string typed = folder + "/" + c.typed;
        WriteFile(folder + "/ответы.txt", "dialog Welcome\npress 1\ndialog Licence\ncheck 102 1\npress 1\n"
                                          "dialog Destination\ntype 101 " + typed + "\npress 1\n"
                                          "dialog Progress\npress 1\ndialog Finish\npress 1\n");
        EXPECT_EQ(Shell(run + "--answers " + Quoted(folder + "/ответы.txt") + " 2>err.txt"), 0)
            << ReadFile(folder + "/err.txt");
        EXPECT_EQ(ReadFile(typed + "/readme.txt"), "read me\n");
    }
}

/* A script in UTF-8, with or without its byte-order mark, and one in code
   page 1252 (as older scripts are) show their texts alike and install into
   the folder they name. */
TEST(Names, ScriptsInUtf8AndInCodePage1252ReadAlike)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    struct Case {
        const char *what, *mark, *welcome, *accents, *note;
    } cases[] = {
        {"UTF-8", "", "Bienvenue \xc3\xa0 My Tool \xe2\x80\x94 caf\xc3\xa9", "Caf\xc3\xa9 \xc3\x96" "ffnen",
         "\xce\x9a\xce\xb1\xce\xbb\xcf\x8e\xcf\x82 \xce\xae\xcf\x81\xce\xb8\xce\xb1\xcf\x84\xce\xb5"},
        {"UTF-8 with its mark", "\xef\xbb\xbf", "Bienvenue \xc3\xa0 My Tool \xe2\x80\x94 caf\xc3\xa9",
         "Caf\xc3\xa9 \xc3\x96" "ffnen", "Gr\xc3\xbc\xc3\x9f" "e"},
        {"code page 1252", "", "Bienvenue \xe0 My Tool \x97 caf\xe9", "Caf\xe9 \xd6" "ffnen", "Gr\xfc\xdf" "e"},
    };
    const std::string utf8Welcome = "Bienvenue \xc3\xa0 My Tool \xe2\x80\x94 caf\xc3\xa9";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Installer installer("names-script");
        installer.Add("readme.txt", "read me\n");
        installer.Build(std::string(c.mark) + "Setup\n{\nOpenDialog Welcome\nSetDestination \"" + installer.dir + "/" +
                        c.accents + "\"\nInclude *.*\nExtract\n}\nWelcome:\n{\nSetText $100, \"" + c.welcome +
                        "\"\nSetText $101, \"" + c.note + "\"\n}\nWelcome:$1\n{\nCloseDialog\n}\n");
        std::string note = c.note;
        if (std::string(c.what) == "code page 1252")
            note = "Gr\xc3\xbc\xc3\x9f" "e";
        EXPECT_EQ(installer.Run("dialog Welcome\nexpect 100 " + utf8Welcome + "\nexpect 101 " + note + "\npress 1\n"), 0)
            << ReadFile(installer.dir + "/err.txt");
        EXPECT_EQ(ReadFile(installer.dir + "/Caf\xc3\xa9 \xc3\x96" "ffnen/readme.txt"), "read me\n");
    }
}

/* File names in Cyrillic, CJK and emoji pack (each with its name block),
   list, test and extract with qel, and install and list with the
   installer, their names intact. */
TEST(Names, NamesOfEveryScriptPackListExtractAndInstall)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("names-archive");
    const std::vector<std::string> names = {"Документы/отчёт.txt", "写真/東京.txt", "party 🎉.txt", "Öl.txt"};
    for (const std::string &name : names) {
        std::string path = installer.dir + "/payload/" + name;
        Shell("mkdir -p \"$(dirname " + Quoted(path) + ")\"");
        WriteFile(path, name + "\n");
    }
    installer.names = {"Документы", "写真", "party 🎉.txt", "Öl.txt"};
    installer.Build("Setup\n{\nSetDestination inst\nInclude *.*\nExtract\n}\n", "-m3 -s");
    std::string qel = "'" + BinaryDir() + "/bin/qel' ";
    std::string archive = Quoted(installer.dir + "/archive.qel");
    ASSERT_EQ(Shell(qel + "l " + archive + " >'" + installer.dir + "/listed.txt'"), 0);
    std::string listed = ReadFile(installer.dir + "/listed.txt");
    for (const std::string &name : names) {
        std::string stored = name;
        std::replace(stored.begin(), stored.end(), '/', '\\');
        EXPECT_NE(listed.find(" " + stored), std::string::npos) << stored << " in:\n" << listed;
    }
    EXPECT_EQ(Shell(qel + "t " + archive + " >/dev/null"), 0);
    EXPECT_EQ(Shell(qel + "x -o '" + installer.dir + "/out' " + archive + " >/dev/null"), 0);
    EXPECT_EQ(installer.RunWith("--silent"), 0) << ReadFile(installer.dir + "/err.txt");
    EXPECT_EQ(installer.RunWith("--list"), 0);
    std::string list = ReadFile(installer.dir + "/out.txt");
    for (const std::string &name : names) {
        EXPECT_EQ(ReadFile(installer.dir + "/out/" + name), name + "\n");
        EXPECT_EQ(installer.Installed(name), name + "\n");
        EXPECT_NE(list.find("  " + name + "\n"), std::string::npos) << name << " in:\n" << list;
    }
}

/* A Linux folder name may hold a backslash and quotation marks: the
   installer takes the argument as it came and writes there. */
TEST(Names, ABackslashInALinuxNameIsNoSeparator)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("names-backslash");
    BuildDemo(installer);
    std::string target = installer.dir + "/Back\\slash \"q\"";
    EXPECT_EQ(installer.RunWith("--silent --log run.log --target " + Quoted(target)), 0)
        << ReadFile(installer.dir + "/err.txt");
    EXPECT_EQ(ReadFile(target + "/readme.txt"), "read me\n");
    EXPECT_FALSE(Exists(installer.dir + "/Back"));
    EXPECT_NE(ReadFile(installer.dir + "/run.log").find("destination: " + target + "/\n"), std::string::npos)
        << ReadFile(installer.dir + "/run.log");
}

/* The example in four languages shows the dialogs in the user's (French,
   German, Greek), the password dialog too, in English for any other; a
   damaged installer says so in the language of its Messages block, in
   English when its script is what is damaged. */
TEST(Names, TheExampleSpeaksTheUsersLanguageAndSoDoesADamagedInstaller)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("names-languages");
    installer.Add("readme.txt", "read me\n");
    installer.Build(ReadFile(std::string(QEL_SOURCE_DIR) + "/examples/install-languages.txt"), "-m0 --password=SECRET");
    struct Case {
        const char *lang, *welcome, *next, *password, *finish, *damaged;
    } cases[] = {
        {"fr_FR.UTF-8", "Bienvenue dans Qel Demo", "&Suivant >", "Ce fichier est protégé par un mot de passe :",
         "Qel Demo est installé", "Ce programme d'installation"},
        {"de_AT.UTF-8", "Willkommen bei Qel Demo", "&Weiter >", "Diese Datei ist durch ein Kennwort geschützt:",
         "Qel Demo ist installiert", "Dieses Installationsprogramm"},
        {"el_GR.UTF-8", "Καλώς ήρθατε στο Qel Demo", "&Επόμενο >", "Αυτό το αρχείο προστατεύεται με κωδικό:",
         "Το Qel Demo εγκαταστάθηκε", "Αυτό το πρόγραμμα"},
        {"ja_JP.UTF-8", "Welcome to Qel Demo", "&Next >", "This file is protected by a password:", "Qel Demo is installed",
         "This installer is damaged"},
    };
    std::string intact = ReadFile(installer.dir + "/setup");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        std::string locale = std::string("LC_ALL= LC_MESSAGES= LANG=") + c.lang;
        WriteFile(installer.dir + "/setup", intact);
        Shell("rm -rf '" + installer.dir + "/inst'");
        EXPECT_EQ(installer.Run(std::string("dialog Welcome\nexpect 100 ") + c.welcome + "\nexpect 1 " + c.next +
                                    "\npress 1\ndialog Destination\ntype 101 " + installer.dir +
                                    "/inst\npress 1\ndialog Progress\npress 1\ndialog Password\nexpect 100 " + c.password +
                                    "\nexpect 201 readme.txt\ntype 200 SECRET\npress 1\ndialog Finish\nexpect 100 " + c.finish +
                                    "\npress 1\n",
                                locale),
                  0)
            << ReadFile(installer.dir + "/err.txt");
        EXPECT_EQ(installer.Installed("readme.txt"), "read me\n");

        std::string damaged = intact;
        damaged[damaged.size() - 40] ^= 1;
        WriteFile(installer.dir + "/setup", damaged);
        EXPECT_EQ(installer.RunWith("--silent", locale), 2);
        EXPECT_NE(ReadFile(installer.dir + "/err.txt").find(c.damaged), std::string::npos)
            << ReadFile(installer.dir + "/err.txt");
    }
    /* a damaged script gives no texts */
    std::string damaged = intact;
    size_t text = damaged.find("Ce programme d'installation");
    ASSERT_NE(text, std::string::npos) << "the script is stored as it is";
    damaged[text] ^= 1;
    WriteFile(installer.dir + "/setup", damaged);
    EXPECT_EQ(installer.RunWith("--silent", "LC_ALL= LANG=fr_FR.UTF-8"), 2);
    EXPECT_NE(ReadFile(installer.dir + "/err.txt").find("This installer is damaged"), std::string::npos)
        << ReadFile(installer.dir + "/err.txt");
}

/* In a container without /proc the installer finds its own file by the
   path it was started with. */
TEST(Names, WithoutProcTheInstallerStillFindsItself)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
#ifdef QEL_SANITIZED
    GTEST_SKIP() << "the sanitizers read /proc themselves";
#endif
    if (Shell("unshare -rm sh -c 'mount -t tmpfs none /proc' 2>/dev/null") != 0)
        GTEST_SKIP() << "no mount namespace to hide /proc in";
    Installer installer("names-no-proc");
    BuildDemo(installer);
    for (const char *started : {"./setup", "\"$PWD/setup\""}) {
        SCOPED_TRACE(started);
        Shell("rm -rf '" + installer.dir + "/inst'");
        EXPECT_EQ(Shell("cd '" + installer.dir + "' && HOME='" + installer.dir +
                        "' unshare -rm sh -c 'mount -t tmpfs none /proc && test ! -e /proc/self && " + started +
                        " --silent --target inst' >out.txt 2>err.txt"),
                  0)
            << ReadFile(installer.dir + "/err.txt");
        EXPECT_EQ(installer.Installed("readme.txt"), "read me\n");
    }
}

} // namespace
