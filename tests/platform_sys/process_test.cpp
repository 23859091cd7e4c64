/* Starting programs: the program's path, its arguments, waiting, exit codes, failures. */
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>

#include "platform/platform.h"
#include "platform_sys/sandbox.h"

class Process : public Sandbox {
protected:
    /* A script that writes its arguments, one a line, to args.txt beside the sandbox root. */
    void WriteArgumentPrinter(const std::string &relative)
    {
        // The output is redirected with >, so each run replaces the arguments of the one before.
        // Quoting "$@" keeps an argument with blanks on one line.
        WriteFile(relative, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + Host("args.txt") +
                                "\"\n",
                  true);
    }

    /* Starts a command line; returns the process information or fails the test. */
    BOOL Start(const std::string &line, PROCESS_INFORMATION *info, BOOL inherit = FALSE, const char *folder = nullptr)
    {
        STARTUPINFOA startup;
        memset(&startup, 0, sizeof startup);
        startup.cb = sizeof startup;
        // CreateProcessA may write into its command line, so it gets a writable copy and not the
        // caller's string.
        std::string copy = line;
        return CreateProcessA(nullptr, &copy[0], nullptr, nullptr, inherit, 0, nullptr, folder, &startup, info);
    }

    /* Starts, waits and closes; returns the exit code. */
    DWORD RunToEnd(const std::string &line, BOOL inherit = FALSE, const char *folder = nullptr)
    {
        PROCESS_INFORMATION info;
        // A value no Linux program can exit with, as exit codes end at 255, so a query that stores
        // nothing cannot pass for a real result.
        DWORD code = 0xdead;
        EXPECT_TRUE(Start(line, &info, inherit, folder)) << line;
        EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
        EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
        EXPECT_TRUE(CloseHandle(info.hThread));
        EXPECT_TRUE(CloseHandle(info.hProcess));
        return code;
    }
};

TEST_F(Process, QuotedProgramPathWithBlanksGetsItsArguments)
{
    WriteArgumentPrinter("my programs/print args");
    /* The module's texts are UTF-8 as the program's are. An argument that
       begins with a backslash is a module path, and is translated. */
    std::string line = "\"" + Module("my programs/print args") + "\" one \"two three\" \\\"q\\\" caf\xc3\xa9 " +
                       "\"\\my dir\\file\" a\\b";
    EXPECT_EQ(RunToEnd(line), 0u);
    EXPECT_EQ(ReadFile(Host("args.txt")), "one\ntwo three\n\"q\"\ncaf\xc3\xa9\n/my dir/file\na\\b\n");
}

TEST_F(Process, UnquotedProgramPathWithBlanksIsFoundByItsLeadingPart)
{
    WriteArgumentPrinter("my programs/print args");
    EXPECT_EQ(RunToEnd(Module("my programs/print args") + " a b"), 0u);
    EXPECT_EQ(ReadFile(Host("args.txt")), "a\nb\n");
}

TEST_F(Process, ProgramOnPathAndItsExitCode)
{
    EXPECT_EQ(RunToEnd("sh -c \"exit 7\""), 7u);
    // $$ is the shell's own process number, so the shell kills itself. An end by signal 9 is
    // reported as 128 + 9 = 137, and sh.exe finds sh.
    EXPECT_EQ(RunToEnd("sh.exe -c \"kill -9 $$\""), 128u + 9u);
    /* A program named apart from the command line is the one started. */
    STARTUPINFOA startup = {};
    PROCESS_INFORMATION info;
    // The first word only fills the place of the program's name, so the arguments begin at -c.
    char line[] = "ignored -c \"exit 4\"";
    ASSERT_TRUE(CreateProcessA("\\bin\\sh", line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    DWORD code = 0;
    WaitForSingleObject(info.hProcess, INFINITE);
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 4u);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

TEST_F(Process, HandlesPassOnlyWhenAskedAndTheFolderIsSet)
{
    int fd = open("/dev/null", O_RDONLY); /* inheritable */
    // Descriptors 0 to 2 are the standard streams, whose presence in the child would prove
    // nothing.
    ASSERT_GE(fd, 3);
    // The shell looks for the descriptor in its own /proc entry: exit code 0 means it was passed
    // on, 1 that it was not.
    std::string probe = "sh -c \"test -e /proc/$$/fd/" + std::to_string(fd) + "\"";
    EXPECT_EQ(RunToEnd(probe, FALSE), 1u);
    EXPECT_EQ(RunToEnd(probe, TRUE), 0u);
    close(fd);
    // Written only so that the folder work exists. It is then given as a module path, and pwd must
    // print the host path.
    WriteFile("work/.keep", "");
    EXPECT_EQ(RunToEnd("sh -c \"pwd > '" + Host("pwd.txt") + "'\"", FALSE, Module("work").c_str()), 0u);
    EXPECT_EQ(ReadFile(Host("pwd.txt")), Host("work") + "\n");
}

TEST_F(Process, WaitingReturnsAfterTheChildEnds)
{
    PROCESS_INFORMATION info;
    DWORD code = 0;
    std::string flag = Host("go");
    // The child loops until the file go exists, so the test decides when it ends and the waits
    // before that must time out.
    ASSERT_TRUE(Start("sh -c \"while [ ! -e '" + flag + "' ]; do sleep 0.01; done; exit 3\"", &info));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 30), WAIT_TIMEOUT);
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    // STILL_ACTIVE is 259, above the exit codes of Linux programs, so it cannot be mistaken for
    // one.
    EXPECT_EQ(code, STILL_ACTIVE);
    WriteFile("go", "");
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    // The end of the process stays on record while the handle is open: a second wait succeeds at
    // once and the exit code can still be read.
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 3u);
    EXPECT_TRUE(CloseHandle(info.hProcess));
    EXPECT_TRUE(CloseHandle(info.hThread));
    // A closed handle is refused by a second close and by a wait, and neither may block.
    EXPECT_FALSE(CloseHandle(info.hProcess));
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_FAILED);
}

TEST_F(Process, ClosedChildrenAreReaped)
{
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Start("sh -c \"exit 0\"", &info));
    // Kept because the process must be followed by its number once both handles are closed.
    pid_t pid = (pid_t)info.dwProcessId;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    /* Still running when closed: reaped by the next start. */
    for (int i = 0; i < 200 && kill(pid, 0) == 0; i++) {
        // kill with signal 0 also succeeds for a child that has ended but was not collected, so
        // the loop goes on until a later start has reaped it, for at most 200 rounds.
        PROCESS_INFORMATION other;
        ASSERT_TRUE(Start("true", &other));
        WaitForSingleObject(other.hProcess, INFINITE);
        CloseHandle(other.hThread);
        CloseHandle(other.hProcess);
    }
    errno = 0;
    // ECHILD says that no such child is left to wait for, which is so only when it was collected
    // already. Clearing errno first ensures that the code comes from this call.
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(Process, ProgramsThatCannotStartFail)
{
    WriteFile("bin/not-executable", "#!/bin/sh\n", false);
    WriteFile("bin/not-a-program", "\x01\x02garbage", true);
    WriteFile("bin/bad-interpreter", "#!/nonexistent/shell\n", true);
    struct Case {
        std::string line;
        DWORD error;
    };
    // The last case names a script that exists and is executable, but its interpreter does not
    // exist, which is reported as a file not found. Executable content that is no known program
    // format gives the format error.
    const Case cases[] = {
        {Module("bin/missing") + " x", (DWORD)ERROR_FILE_NOT_FOUND},
        {"qel-no-such-program-anywhere", (DWORD)ERROR_FILE_NOT_FOUND},
        {"\"\"", (DWORD)ERROR_FILE_NOT_FOUND},
        {Module("bin/not-executable"), (DWORD)ERROR_ACCESS_DENIED},
        {Module("bin/not-a-program"), (DWORD)ERROR_BAD_EXE_FORMAT},
        {Module("bin/bad-interpreter"), (DWORD)ERROR_FILE_NOT_FOUND},
    };
    for (const Case &c : cases) {
        PROCESS_INFORMATION info;
        memset(&info, 0, sizeof info);
        // Cleared so that the error of the case before cannot pass for this one's; info is zeroed
        // for the same reason.
        SetLastError(0);
        EXPECT_FALSE(Start(c.line, &info)) << c.line;
        EXPECT_EQ(GetLastError(), c.error) << c.line;
        EXPECT_EQ(info.hProcess, nullptr);
    }
}

TEST_F(Process, InstalledProgramsBecomeExecutable)
{
    /* Archives keep no execute bit: giving a file its attributes after
       extraction marks programs (by their content) as executable. */
    WriteFile("inst/script", "#!/bin/sh\nexit 5\n", false);
    // The literal is split because the E of ELF is a hexadecimal digit and would otherwise be read
    // as part of the \x escape.
    WriteFile("inst/binary", "\x7f" "ELF rest", false);
    // Begins with # but not with #!, so it must stay plain data.
    WriteFile("inst/data.txt", "#just text", false);
    for (const char *name : {"inst/script", "inst/binary", "inst/data.txt"})
        ASSERT_TRUE(SetFileAttributesA(Module(name).c_str(), FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(access(Host("inst/script").c_str(), X_OK), 0);
    EXPECT_EQ(access(Host("inst/binary").c_str(), X_OK), 0);
    struct stat info;
    ASSERT_EQ(stat(Host("inst/data.txt").c_str(), &info), 0);
    // The mask 0111 covers the execute bits of owner, group and others, so not one of them may be
    // set.
    EXPECT_EQ(info.st_mode & 0111, 0u);
    EXPECT_EQ(RunToEnd(Module("inst/script")), 5u);
}
