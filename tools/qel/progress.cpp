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
    Set(files + 1, bytes + more);
}

void Progress::Set(uint64_t doneFiles, uint64_t doneBytes)
{
    files = doneFiles;
    bytes = doneBytes;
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
    char count[48];
    if (totalFiles)
        std::snprintf(count, sizeof count, "%llu/%llu", (unsigned long long)files, (unsigned long long)totalFiles);
    else
        std::snprintf(count, sizeof count, "%llu", (unsigned long long)files);
    std::fprintf(stderr, "\r%s files, %.1f/%.1f MiB, %.1f MiB/s\033[K%s", count, bytes / mib,
                 totalBytes / mib, seconds > 0 ? bytes / mib / seconds : 0.0, last ? "\n" : "");
    drawn = true;
}
