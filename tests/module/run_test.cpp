/*
 * Real runs of the Linux installer module: build/bin/qelsfx with an archive
 * made by the qel tool appended, dialogs answered by the headless driver from
 * an answers file, the exit code and the files on disk checked.
 */
#include <gtest/gtest.h>

#include "module/installer.h"
#include "support/archive_builder.h"
#include "support/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char unattended[] = "Setup\n{\nSetDestination inst\nInclude *.*\nExtract\n}\n";

/* The status of a normal run reaches the exit code, and each fault its own. */
TEST(ModuleRun, ExitStatusOfARun)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    struct Case {
        const char *name;
        const char *script;
        const char *answers;
        bool damage;     /* flip a byte of the file's data: a CRC error (or, with the
                            archive's integrity record kept, a damaged installer) */
        bool blockPath;  /* a folder where the file should go: it cannot be created */
        int code;
    };
    const Case cases[] = {
        {"normal", unattended, "", false, false, 0},
        {"crc", unattended, "dialog CrcError\npress 1\n", true, false, 3},
        {"damaged-installer", unattended, "", true, false, 2},
        {"cannot-create", unattended, "dialog CannotCreate\npress 1\n", false, true, 1},
        {"abort-in-message", "Setup\n{\nSetDestination inst\nInclude *.*\nExtract\n}\nCrcError:$1\n{\nAbort\n}\n",
         "dialog CrcError\npress 1\n", true, false, 255},
        /* Cancel in the script's own first dialog: nothing installed, and the
           caller must not read success */
        {"abort-in-script-dialog", "Setup\n{\nOpenDialog Welcome\nSetDestination inst\nInclude *.*\nExtract\n}\n"
                                   "Welcome:$2\n{\nAbort\n}\n",
         "dialog Welcome\npress 2\n", false, false, 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Installer installer(std::string("status-") + c.name);
        installer.Add("readme.txt", "installed by the module\n");
        installer.Build(c.script);
        if (c.damage) {
            std::string archive = ReadFile(installer.dir + "/archive.qel");
            size_t at = archive.find("installed by");
            ASSERT_NE(at, std::string::npos);
            archive[at] ^= 0x20;
            bool recordKept = std::string(c.name) == "damaged-installer";
            installer.Join(recordKept ? archive : qeltest::WithoutIntegrityRecord(archive));
        }
        if (c.blockPath)
            Shell("mkdir -p '" + installer.dir + "/inst/readme.txt'");
        EXPECT_EQ(installer.Run(c.answers), c.code) << ReadFile(installer.dir + "/err.txt");
        if (c.code == 0) {
            EXPECT_EQ(installer.Installed("readme.txt"), "installed by the module\n");
        }
        if (std::string(c.name) == "abort-in-script-dialog") {
            EXPECT_FALSE(Exists(installer.dir + "/inst/readme.txt")) << "nothing after the Abort runs";
        }
        if (c.code == 2) {
            EXPECT_NE(ReadFile(installer.dir + "/err.txt").find("This installer is damaged or incomplete"),
                      std::string::npos);
            EXPECT_FALSE(Exists(installer.dir + "/inst")) << "nothing is written";
        }
    }
}

/* The start-up messages are the layer's message boxes, printed on stderr as
   "caption: text"; each failure shows exactly one. */
int MessageBoxes(const std::string &err)
{
    int count = 0;
    for (size_t at = err.find("Installer: "); at != std::string::npos; at = err.find("Installer: ", at + 1))
        count++;
    return count;
}

/* The locator scans the module's own file: its copy of the marker must never
   pass the candidate test (a main-header type two bytes after it), whatever
   the linker happens to place behind it. */
TEST(ModuleRun, OwnMarkerIsNoCandidate)
{
    const std::string marker("Qel!\x1a\x07\x00", 7);
    for (std::string path : {BinaryDir() + "/bin/qelsfx", std::string(QEL_WIN32_MODULE)}) {
        if (!Exists(path))
            continue;
        std::string module = ReadFile(path);
        for (size_t at = module.find(marker); at != std::string::npos; at = module.find(marker, at + 1))
            EXPECT_FALSE(at + 9 < module.size() && module[at + 9] == 0x73) << path << " at " << at;
    }
}

TEST(ModuleRun, NoArchiveEndsWith2)
{
    Installer installer("no-archive");
    installer.Join("");
    EXPECT_EQ(installer.Run(""), 2);
    std::string err = ReadFile(installer.dir + "/err.txt");
    EXPECT_NE(err.find("no archive"), std::string::npos);
    EXPECT_EQ(MessageBoxes(err), 1) << err;
}

/* Started from memory, the program has no file of its own to open. */
TEST(ModuleRun, UnreadableOwnFileEndsWith6)
{
    std::string module = ReadFile(BinaryDir() + "/bin/qelsfx");
    Installer installer("cannot-open-self");
    std::string errPath = installer.dir + "/err.txt";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int fd = memfd_create("setup", 0);
        if (fd < 0 || write(fd, module.data(), module.size()) != (ssize_t)module.size())
            _exit(100);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        char *argv[] = {(char *)"setup", 0};
        char *envp[] = {0};
        fexecve(fd, argv, envp);
        _exit(101);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 6);
    std::string err = ReadFile(errPath);
    /* why, and which file */
    EXPECT_NE(err.find("cannot read its own program file /memfd:setup (deleted): No such file or directory."),
              std::string::npos)
        << err;
    EXPECT_EQ(MessageBoxes(err), 1) << err;
}

#ifndef QEL_SANITIZED
/* The allocator refuses the decoder's 1 MiB window. */
TEST(ModuleRun, NoMemoryForTheWindowEndsWith8)
{
    Installer installer("no-memory");
    installer.Add("readme.txt", "x\n");
    installer.Build(unattended);
    EXPECT_EQ(installer.Run("", std::string("LD_PRELOAD='") + QEL_FAIL_WINDOW + "'"), 8);
    std::string err = ReadFile(installer.dir + "/err.txt");
    EXPECT_NE(err.find("memory"), std::string::npos);
    EXPECT_EQ(MessageBoxes(err), 1) << err;
}
#endif

#ifndef QEL_SANITIZED
/*
 * The Windows module under Wine, on the real window system: a run destroys
 * its main window inside the window's own creation, which the system reports
 * as a failed creation, and still ends with the run's status. (The Windows
 * module is the same in every tree: only the native tree runs it.)
 */
TEST(ModuleRun, WindowsModuleUnderWine)
{
    std::string windowsModule = QEL_WIN32_MODULE;
    if (!Exists(windowsModule) || Shell("command -v wine >/dev/null && command -v Xvfb >/dev/null") != 0)
        GTEST_SKIP() << "needs the Windows build beside this one, wine and Xvfb";
    struct Case {
        const char *name;
        bool damage;
        int code;
    };
    /* the CRC case has its archive without the integrity record, as another
       writer makes it; the damaged installer is stopped by its record before
       anything is written, its message only logged in the silent run */
    for (const Case &c : {Case{"wine-normal", false, 0}, Case{"wine-crc", true, 3}, Case{"wine-damaged", true, 2}}) {
        SCOPED_TRACE(c.name);
        Installer installer(c.name);
        installer.Add("readme.txt", "installed by the module\n");
        /* The message dialog closes itself as it opens: no one is there to answer. */
        installer.Build("Setup\n{\nSetDestination inst\nInclude *.*\nExtract\n}\nCrcError:\n{\nCloseDialog\n}\n");
        std::string archive = ReadFile(installer.dir + "/archive.qel");
        bool recordKept = std::string(c.name) == "wine-damaged";
        if (c.damage)
            archive[archive.find("installed by")] ^= 0x20;
        if (!recordKept)
            archive = qeltest::WithoutIntegrityRecord(archive);
        WriteFile(installer.dir + "/setup.exe", ReadFile(windowsModule) + archive);
        int code = Shell("cd '" + installer.dir + "' && bash '" QEL_WINE_RUN "' '" + BinaryDir() +
                         "/module-runs/wineprefix' setup.exe" + (recordKept ? " /S /LOG=run.log" : "") +
                         " >out.txt 2>err.txt");
        if (recordKept) {
            EXPECT_NE(ReadFile(installer.dir + "/run.log").find("This installer is damaged or incomplete"),
                      std::string::npos);
        }
        EXPECT_EQ(code, c.code) << ReadFile(installer.dir + "/err.txt");
        /* a damaged file is not kept, and its temporary file is gone */
        EXPECT_EQ(Exists(installer.dir + "/inst/readme.txt"), !c.damage);
        EXPECT_EQ(Shell("ls -A '" + installer.dir + "/inst' | grep -q qel"), 1);
    }
}
#endif

/* With no answers file and no terminal, a dialog that waits ends the run
   with a message instead of hanging. */
TEST(ModuleRun, ADialogNobodyCanAnswerEndsTheRun)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("nobody-answers");
    installer.Add("readme.txt", "x\n");
    installer.Build("Setup\n{\nOpenDialog Welcome\n}\n");
    int code = Shell("cd '" + installer.dir + "' && env -u QEL_ANSWERS HOME='" + installer.dir +
                     "' ./setup </dev/null >out.txt 2>err.txt");
    EXPECT_EQ(code, 254);
    EXPECT_NE(ReadFile(installer.dir + "/err.txt").find("waits for an answer"), std::string::npos)
        << ReadFile(installer.dir + "/err.txt");
}

/* Welcome, a typed destination, extraction of a compressed solid archive
   with progress, finish with its check box starting a program, a program
   group and a registry value. */
TEST(ModuleRun, ScriptedInstall)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer installer("scripted");
    installer.Add("tool.txt", "the tool\n");
    Shell("mkdir -p '" + installer.dir + "/payload/docs'");
    WriteFile(installer.dir + "/payload/docs/guide.txt", "the guide\n");
    WriteFile(installer.dir + "/payload/docs/copying.txt", std::string(5000, 'L') + "\n");
    chmod((installer.dir + "/payload/docs/copying.txt").c_str(), 0444);
    installer.names.push_back("docs");
    installer.Build("Setup\n{\nOpenDialog Welcome\n}\n"
                    "Welcome:$1\n{\nCloseDialog\nOpenDialog Destination\n}\n"
                    "Welcome:$2\n{\nAbort\n}\n"
                    "Destination:\n{\nSetText $101,\"nowhere\"\n}\n"
                    "Destination:$1\n{\nSetDestination $101\nCloseDialog\nOpenDialog Progress\n}\n"
                    "Progress:$1\n{\n"
                    "If extracted\n{\nCloseDialog\nOpenDialog Finish\n}\n"
                    "Else\n{\nDisable $1\nInclude *.*\nExtract $100\nextracted = 1\nSetText $1,\"Next\"\nEnable $1\n}\n"
                    "}\n"
                    "Finish:$1\n{\n"
                    "If $102\n{\nRunWait \"touch ran-it\"\n}\n"
                    "NewGroup \"Tool\"\nAddGroupItem \"%%Dtool.txt\" \"The tool\"\n"
                    "SetRegistryValue \".tool\" \"Tool.File\"\n"
                    "CloseDialog\n}\n",
                    "-m5 -s");
    int code = installer.Run("dialog Welcome\npress 1\n"
                             "dialog Destination\nexpect 101 nowhere\ntype 101 " + installer.dir + "/inst\npress 1\n"
                             "dialog Progress\npress 1\n"
                             "dialog Progress\nexpect 1 Next\nexpect 100 docs/guide.txt\npress 1\n"
                             "dialog Finish\ncheck 102 1\npress 1\n");
    EXPECT_EQ(code, 0) << ReadFile(installer.dir + "/err.txt");
    EXPECT_EQ(installer.Installed("tool.txt"), "the tool\n");
    EXPECT_EQ(installer.Installed("docs/guide.txt"), "the guide\n");
    EXPECT_EQ(installer.Installed("docs/copying.txt"), std::string(5000, 'L') + "\n");
    struct stat info;
    ASSERT_EQ(stat((installer.dir + "/inst/docs/copying.txt").c_str(), &info), 0);
    EXPECT_FALSE(info.st_mode & 0222) << "the read-only bit is kept";
    EXPECT_TRUE(Exists(installer.dir + "/ran-it"));
    EXPECT_EQ(Shell("grep -rqs 'The tool' '" + installer.dir + "/data/applications'"), 0);
    EXPECT_EQ(Shell("grep -rqs 'Tool.File' '" + installer.dir + "/config'"), 0);
}

} // namespace
