/*
 * Plays a scripted dialog with qel on a pseudo-terminal. The child runs qel on the terminal side
 * while the parent collects its output, waits for each expected text in turn and types the answer.
 * After the last step it reads on until the terminal closes, then reaps the child for its exit
 * code. A missed step or an exhausted wait kills the child, so a test cannot hang.
 */
#include "tool/pty_run.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

static std::string QelPath()
{
    if (const char *binary = std::getenv("QEL_BINARY_DIR"))
        return std::string(binary) + "/bin/qel";
    return (fs::read_symlink("/proc/self/exe").parent_path() / "qel").string();
}

/* Reads what the terminal has within waitMs; false at its end (qel closed it). */
static bool ReadSome(int fd, std::string &out, int waitMs)
{
    // A timeout counts as still open; only a failed or empty read means the end, which Linux
    // reports as an error once the other side is closed.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0)
        return true;
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0)
        return false;
    out.append(buffer, size_t(got));
    return true;
}

PtyResult RunQelOnTerminal(const std::vector<std::string> &args, const std::string &dir,
                           const std::vector<PtyStep> &steps)
{
    PtyResult result{-1, "", true};
    std::string qel = QelPath();
    int master;
    pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0)
        return result;
    if (child == 0) {
        std::vector<char *> argv{const_cast<char *>(qel.c_str())};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        if (chdir(dir.c_str()) == 0)
            execv(qel.c_str(), argv.data());
        // Leaves without running the exit handlers copied from the test process.
        _exit(127);
    }
    /* A guard against a hang, not a measure of speed. */
    const int patienceMs = 30000;
    size_t searchFrom = 0;
    bool open = true;
    for (const PtyStep &step : steps) {
        int waited = 0;
        size_t at;
        // Each round counts as 100 ms even if output came sooner, so a step gets at most 300
        // reads.
        while ((at = result.out.find(step.expect, searchFrom)) == std::string::npos && open && waited < patienceMs) {
            open = ReadSome(master, result.out, 100);
            waited += 100;
        }
        if (at == std::string::npos) {
            result.stepsMet = false;
            break;
        }
        searchFrom = at + step.expect.size();
        if (step.action)
            step.action();
        if (!step.input.empty() && write(master, step.input.data(), step.input.size()) < 0)
            open = false;
    }
    if (!result.stepsMet)
        kill(child, SIGKILL);
    for (int waited = 0; open && waited < patienceMs; waited += 100)
        open = ReadSome(master, result.out, 100);
    int status = 0;
    if (open)
        kill(child, SIGKILL);
    waitpid(child, &status, 0);
    close(master);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

int Count(const std::string &within, const std::string &text)
{
    int n = 0;
    // Continues after each match, so overlapping occurrences count once.
    for (size_t at = within.find(text); at != std::string::npos; at = within.find(text, at + text.size()))
        n++;
    return n;
}
