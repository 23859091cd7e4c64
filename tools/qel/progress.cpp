/*
 * Keeps one progress line on stderr and lets other output share the terminal with it. Set records
 * the bytes done and has Draw rewrite the line when it is due; Sample starts a thread that calls
 * Set for work that cannot. Drawing and TerminalUse hold the same mutex, so a message never lands
 * in the middle of a line.
 */
#include "progress.h"

#include <cstdio>
#include <unistd.h>

namespace {

// Recursive, so that a thread already holding it through one TerminalUse can make another without
// blocking itself.
std::recursive_mutex terminal;
bool quiet;
bool lineShown; /* a progress line is on the terminal, without its line end */
std::chrono::steady_clock::duration timeAsking; /* of every question answered so far */

/* "4 s", "2 min 05 s", "1 h 03 min". */
std::string Duration(double seconds)
{
    unsigned long s = (unsigned long)(seconds + 0.5);
    char text[32];
    if (s < 60)
        std::snprintf(text, sizeof text, "%lu s", s);
    else if (s < 3600)
        std::snprintf(text, sizeof text, "%lu min %02lu s", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lu h %02lu min", s / 3600, s / 60 % 60);
    return text;
}

} // namespace

// Progress reads the flag only in its constructor, so this has to come before the Progress is
// made.
void QuietProgress()
{
    quiet = true;
}

TerminalUse::TerminalUse(bool asking) : asking(asking), since(std::chrono::steady_clock::now())
{
    terminal.lock();
    if (lineShown) {
        std::fputs("\r\033[K", stderr);
        lineShown = false;
    }
}

TerminalUse::~TerminalUse()
{
    // Added before the unlock, because Draw reads timeAsking with the terminal held.
    if (asking)
        timeAsking += std::chrono::steady_clock::now() - since;
    terminal.unlock();
}

std::string ByteSize(uint64_t bytes)
{
    char text[32];
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%llu byte%s", (unsigned long long)bytes, bytes == 1 ? "" : "s");
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024.0);
    else if (bytes < 1024ull * 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024.0 * 1024));
    else
        std::snprintf(text, sizeof text, "%.2f GiB", bytes / (1024.0 * 1024 * 1024));
    return text;
}

// askedBefore notes the asking time already on the clock, so that WorkSeconds takes off only what
// comes later.
Progress::Progress(uint64_t totalBytes)
    : enabled(!quiet && isatty(2)), totalBytes(totalBytes), start(std::chrono::steady_clock::now()), lastDraw(start),
      askedBefore(timeAsking)
{
}

Progress::~Progress()
{
    // The sampler is joined before the terminal is locked: its Set needs the same mutex, and
    // joining with it held could wait forever.
    StopSampling();
    std::lock_guard<std::recursive_mutex> hold(terminal);
    if (drawn)
        Draw(true);
}

void Progress::Sample(std::function<uint64_t()> sample)
{
    if (!enabled || sampler.joinable())
        return;
    sampler = std::thread([this, sample] {
        while (!stopping) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Set(sample());
        }
    });
}

void Progress::StopSampling()
{
    if (!sampler.joinable())
        return;
    // The thread may be asleep when the flag is set, and then calls sample once more before it
    // ends; what sample reads must last until the join.
    stopping = true;
    sampler.join();
}

void Progress::Set(uint64_t doneBytes)
{
    if (!enabled)
        return;
    std::lock_guard<std::recursive_mutex> hold(terminal);
    // The count never goes back, even if a smaller one is reported.
    bytes = doneBytes > bytes ? doneBytes : bytes;
    auto now = std::chrono::steady_clock::now();
    /* a short run shows nothing; a long one is redrawn ten times a second */
    if (now - start < std::chrono::milliseconds(300) || now - lastDraw < std::chrono::milliseconds(100))
        return;
    lastDraw = now;
    Draw(false);
}

// Ten seconds since the start with four of them spent on a question count as six.
double Progress::WorkSeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start - (timeAsking - askedBefore)).count();
}

/* Called with the terminal held. */
void Progress::Draw(bool last)
{
    double seconds = WorkSeconds();
    double rate = seconds > 0 ? bytes / seconds : 0;
    // Capped at the total, which keeps the percentage at 100 or below and totalBytes - shown from
    // wrapping. With 300 of 400 MiB done in 6 s, the rate is 50 MiB/s and 2 s are left.
    uint64_t shown = totalBytes && bytes > totalBytes ? totalBytes : bytes;
    std::string line;
    if (totalBytes && !last) {
        char percent[16];
        std::snprintf(percent, sizeof percent, "%3d%% ", int(shown * 100 / totalBytes));
        line = percent + ByteSize(shown) + " of " + ByteSize(totalBytes);
    } else {
        line = ByteSize(shown);
    }
    line += ", " + ByteSize(uint64_t(rate)) + "/s";
    if (last)
        line += " in " + Duration(seconds);
    else if (totalBytes && rate > 0 && seconds >= 1)
        line += ", " + Duration((totalBytes - shown) / rate) + " left";
    // The escape clears what a longer earlier line left behind. The last line gets a line end and
    // resets lineShown, so a later TerminalUse does not erase it.
    std::fprintf(stderr, "\r%s\033[K%s", line.c_str(), last ? "\n" : "");
    std::fflush(stderr);
    lineShown = !last;
    drawn = true;
}
