/*
 * Signals that were ignored when the installer started stay ignored: under
 * nohup (SIGHUP) or as a background job whose interrupts the shell ignores
 * (SIGINT), a stream of those signals through the whole run changes
 * nothing: exit 0 and every file whole.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "archive/headers.h"
#include "safety/safety_run.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;


/* True once the process runs the program named program (the shell has
   set the signals up and started it in its place). */
bool Runs(pid_t pid, const std::string &program)
{
    std::error_code failed;
    fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", failed);
    return !failed && exe.filename() == program;
}

/* Starts command under sh, which ends by starting program in its place;
   from then on signals it every millisecond until it ends. Its exit code,
   -1 when a signal ended it. */
int RunUnderSignals(const std::string &command, const std::string &program, int signalNumber)
{
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), (char *)nullptr);
        _exit(127);
    }
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (Runs(pid, program))
            kill(pid, signalNumber);
        usleep(1000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Signals, AnIgnoredSignalStaysIgnoredThroughTheRun)
{
    if (!ModuleFits())
        GTEST_SKIP() << "no module small enough to carry an archive in this build";
    std::string dir = BuildDir() + "/safety-runs/signals";
    fs::remove_all(dir);
    fs::create_directories(dir + "/payload");
    /* many files, so that most of the run has an entry file open */
    for (int i = 0; i < 40; i++)
        WriteFile(dir + "/payload/part" + std::to_string(i) + ".bin", Noise(256 * 1024, uint32_t(i + 1)));
    WriteFile(dir + "/payload/big.bin", Noise(16 << 20, 99));
    WriteFile(dir + "/script.txt", "Setup\n{\nSetDestination \"" + dir + "/inst\"\nInclude *.*\nExtract\n}\n");
    ASSERT_EQ(Shell("cd '" + dir + "/payload' && '" + BuildDir() + "/bin/qel' a -q -m0 -z ../script.txt --sfx '" +
                    BuildDir() + "/bin/qelsfx' ../setup . >/dev/null"),
              0);
    struct {
        const char *what;
        const char *start; /* how the shell starts the installer */
        int signalNumber;
    } cases[] = {
        {"nohup and hang-ups", "exec nohup ./setup --silent", SIGHUP},
        {"a background job's ignored interrupts", "trap '' INT; exec ./setup --silent", SIGINT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir + "/inst");
        std::string command = "cd '" + dir + "' && export HOME=. && " + c.start + " >out.txt 2>&1 </dev/null";
        EXPECT_EQ(RunUnderSignals(command, "setup", c.signalNumber), 0) << ReadFile(dir + "/out.txt");
        EXPECT_EQ(Shell("diff -r '" + dir + "/payload' '" + dir + "/inst' >/dev/null"), 0) << "the tree is whole";
    }
}

} // namespace
