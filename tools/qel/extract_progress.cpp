#include "extract_progress.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "archive/stream.h"
#include "output_files.h"
#include "progress.h"
#include "run/run_state.h"

static std::unique_ptr<Progress> progress;
static uint64_t readBefore;
static bool sampled;

/* What the process has read so far (rchar of /proc/self/io), or nothing
   where the system does not say. */
static bool ProcessBytesRead(uint64_t &bytes)
{
    std::FILE *in = std::fopen("/proc/self/io", "r");
    if (!in)
        return false;
    char line[128];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, in))
        found = std::sscanf(line, "rchar: %llu", (unsigned long long *)&bytes) == 1;
    std::fclose(in);
    return found;
}

static uint64_t FileSize(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? uint64_t(info.st_size) : 0;
}

void StartExtractProgress(const std::string &archive)
{
    if (!ArchiveStream)
        return;
    uint64_t total = uint64_t(StreamLength(ArchiveStream));
    /* the name rule works in modulePath, which is the run's own */
    char current[PATH_SIZE];
    std::memcpy(current, modulePath, sizeof current);
    for (const std::string &later : LaterVolumes(archive))
        total += 2 * FileSize(later);
    std::memcpy(modulePath, current, sizeof current);
    progress = std::make_unique<Progress>(total);
    sampled = ProcessBytesRead(readBefore);
    if (sampled)
        progress->Sample([] {
            uint64_t now = 0;
            return ProcessBytesRead(now) && now > readBefore ? now - readBefore : 0;
        });
}

/* Without the system's count, the archive position at each file. */
void ShowExtractProgress(const char *)
{
    if (progress && !sampled && ArchiveStream) {
        int64_t position = TellStream(ArchiveStream);
        progress->Set(uint64_t(position > 0 ? position : 0));
    }
}

void EndExtractProgress()
{
    progress.reset();
}
