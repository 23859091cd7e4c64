/*
 * Progress of long work on a terminal: one line on stderr with the bytes
 * done of the total, the rate and the time left, redrawn at most ten times
 * a second, and a last line with the time it took. Nothing when stderr is
 * no terminal or the command was quieted (-q). Other output to the terminal
 * (messages, questions) goes through TerminalUse, which clears the line
 * first; the next update draws it again.
 */
#ifndef QEL_TOOLS_PROGRESS_H
#define QEL_TOOLS_PROGRESS_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

/* -q: no progress for the rest of the run. */
void QuietProgress();

/* Holds the terminal for other output while it lives; may nest. A use
   that waits for the user's answer (a question, a password) is asking:
   the time it takes is no time of the work, and the rate and the time
   the work took leave it out. */
class TerminalUse {
public:
    explicit TerminalUse(bool asking = false);
    ~TerminalUse();
    TerminalUse(const TerminalUse &) = delete;
    TerminalUse &operator=(const TerminalUse &) = delete;

private:
    bool asking;
    std::chrono::steady_clock::time_point since;
};

class Progress {
public:
    /* totalBytes 0: the total is not known (no percentage, no time left). */
    explicit Progress(uint64_t totalBytes);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    /* So many bytes done (from the thread doing the work). */
    void Set(uint64_t doneBytes);

    /* Takes the bytes done from sample every tenth of a second, in a
       thread of its own, for work that reports nothing while it runs;
       sample must be safe to call from there. */
    void Sample(std::function<uint64_t()> sample);

private:
    void Draw(bool last);
    void StopSampling();
    /* The seconds of work since the start, the time spent asking left out. */
    double WorkSeconds() const;

    bool enabled;
    bool drawn = false;
    uint64_t totalBytes;
    uint64_t bytes = 0;
    std::chrono::steady_clock::time_point start, lastDraw;
    std::chrono::steady_clock::duration askedBefore; /* the time spent asking before the start */
    std::thread sampler;
    std::atomic<bool> stopping{false};
};

/* "1.5 MiB", "820 KiB", "12 bytes". */
std::string ByteSize(uint64_t bytes);

#endif
