/*
 * Progress of long work on stderr (files, bytes, rate), shown only when
 * stderr is a terminal and redrawn at most ten times a second.
 */
#ifndef QEL_TOOLS_PROGRESS_H
#define QEL_TOOLS_PROGRESS_H

#include <chrono>
#include <cstdint>

class Progress {
public:
    /* totalFiles 0: the number of files is not known in advance. */
    Progress(uint64_t totalFiles, uint64_t totalBytes);
    ~Progress();

    /* One more file done, of this many bytes. */
    void Add(uint64_t bytes);

    /* So many files done, so many bytes of the total. */
    void Set(uint64_t files, uint64_t bytes);

private:
    void Draw(bool last);

    bool enabled;
    bool drawn = false;
    uint64_t totalFiles, totalBytes, files = 0, bytes = 0;
    std::chrono::steady_clock::time_point start, lastDraw;
};

#endif
