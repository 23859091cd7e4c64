#include "progress.h"

#include <cstdio>
#include <unistd.h>

Progress::Progress(uint64_t totalFiles, uint64_t totalBytes)
    : enabled(isatty(2)), totalFiles(totalFiles), totalBytes(totalBytes),
      start(std::chrono::steady_clock::now()), lastDraw(start)
{
}

Progress::~Progress()
{
    if (drawn)
        Draw(true);
}

void Progress::Add(uint64_t more)
{
    files++;
    bytes += more;
    if (!enabled)
        return;
    auto now = std::chrono::steady_clock::now();
    if (now - lastDraw < std::chrono::milliseconds(100))
        return;
    lastDraw = now;
    Draw(false);
}

void Progress::Draw(bool last)
{
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double mib = 1024.0 * 1024.0;
    std::fprintf(stderr, "\r%llu/%llu files, %.1f/%.1f MiB, %.1f MiB/s\033[K%s",
                 (unsigned long long)files, (unsigned long long)totalFiles, bytes / mib,
                 totalBytes / mib, seconds > 0 ? bytes / mib / seconds : 0.0, last ? "\n" : "");
    drawn = true;
}
