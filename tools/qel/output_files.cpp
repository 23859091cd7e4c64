#include "output_files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "archive/headers.h"
#include "archive/volume.h"
#include "platform/linux/host_path.h"
#include "run/run_state.h"
#include "tool.h"

/*
 * The temporary files not yet committed, for the interrupt handler: a list
 * changed only while the interrupts are blocked, so the handler never sees
 * it half changed. An interrupt removes them all, then ends as it would.
 */
struct PendingFile {
    std::string path;
    PendingFile *next;
};

static PendingFile *pendingFiles;
static const int interrupts[] = {SIGINT, SIGTERM, SIGHUP};

static void RemovePendingFiles(int signalNumber)
{
    for (PendingFile *p = pendingFiles; p; p = p->next)
        unlink(p->path.c_str());
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

/* Blocks the interrupts for its lifetime. */
class InterruptsBlocked {
public:
    InterruptsBlocked()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int s : interrupts)
            sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &saved);
    }
    ~InterruptsBlocked() { sigprocmask(SIG_SETMASK, &saved, nullptr); }

private:
    sigset_t saved;
};

static void TrackPending(PendingFile *file)
{
    static bool handlersSet;
    if (!handlersSet) {
        handlersSet = true;
        for (int s : interrupts)
            if (std::signal(s, RemovePendingFiles) == SIG_IGN)
                std::signal(s, SIG_IGN); /* kept ignored, as the shell asked */
    }
    file->next = pendingFiles;
    pendingFiles = file;
}

static void ForgetPending(PendingFile *file)
{
    InterruptsBlocked blocked;
    for (PendingFile **p = &pendingFiles; *p; p = &(*p)->next)
        if (*p == file) {
            *p = file->next;
            break;
        }
}

TemporaryFile::TemporaryFile(const std::string &finalPath) : finalPath(finalPath)
{
    size_t slash = finalPath.rfind('/');
    path = (slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1)) + ".qel-XXXXXX";
    pending = std::make_unique<PendingFile>();
    int fd;
    {
        InterruptsBlocked blocked;
        fd = mkstemp(&path[0]);
        if (fd >= 0) {
            pending->path = path;
            TrackPending(pending.get());
        }
    }
    if (fd < 0)
        throw qel::WriteError("cannot create a file beside \"" + finalPath + "\": " + std::strerror(errno));
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    /* read back too: the writer checks each volume it completes */
    file = fdopen(fd, "w+b");
    struct stat info;
    fstat(fd, &info);
    device = info.st_dev;
    inode = info.st_ino;
}

TemporaryFile::~TemporaryFile()
{
    if (file)
        std::fclose(file);
    if (!committed)
        unlink(path.c_str());
    ForgetPending(pending.get());
}

void TemporaryFile::Close(bool executable)
{
    if (executable) {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fileno(file), 0777 & ~mask);
    }
    bool failed = std::fflush(file) != 0 || std::ferror(file);
    failed = std::fclose(file) != 0 || failed;
    file = nullptr;
    if (failed)
        throw qel::WriteError("cannot write \"" + finalPath + "\": " + std::strerror(errno));
}

void TemporaryFile::Commit()
{
    InterruptsBlocked blocked;
    if (std::rename(path.c_str(), finalPath.c_str()) != 0)
        throw qel::WriteError("cannot create \"" + finalPath + "\": " + std::strerror(errno));
    committed = true;
    ForgetPending(pending.get());
}

bool TemporaryFile::Is(const std::string &other) const
{
    struct stat info;
    return stat(other.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

/* The rule works on the installer's form of a name, in modulePath. It is
   applied to the file name alone: the installer applies it to its whole
   path, which differs only for a name without a dot in a folder with one
   (documented with -v), and a relative path given here would mislead it. */
std::string NextVolumePath(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = path.substr(folder.size());
    if (name.empty() || !ToModuleForm(name, modulePath, sizeof modulePath) || !NextVolumeName())
        return std::string();
    char text[HOST_PATH_SIZE];
    if (!ToHostPath(modulePath, text, sizeof text))
        return std::string();
    return folder + text;
}

/* A file that begins with the marker and a main header flagged as a volume. */
static bool IsVolumeFile(const std::string &path)
{
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    uint8_t start[MARKER_SIZE + 5];
    bool volume = std::fread(start, 1, sizeof start, in) == sizeof start &&
                  std::memcmp(start, ArchiveMarker, MARKER_SIZE) == 0 && start[MARKER_SIZE + 2] == BLOCK_MAIN &&
                  (start[MARKER_SIZE + 3] & MAIN_VOLUME);
    std::fclose(in);
    return volume;
}

std::vector<std::string> LaterVolumes(const std::string &path)
{
    std::vector<std::string> later;
    for (std::string next = NextVolumePath(path); !next.empty() && IsVolumeFile(next); next = NextVolumePath(next))
        later.push_back(next);
    return later;
}

ArchiveFiles::ArchiveFiles(const std::string &archive)
{
    files.push_back(std::make_unique<TemporaryFile>(archive));
}

std::FILE *ArchiveFiles::NextVolume()
{
    std::string name = NextVolumePath(files.back()->finalPath);
    if (name.empty())
        throw qel::WriteError("\"" + files.back()->finalPath + "\" has no name for a next volume (too long?)");
    files.push_back(std::make_unique<TemporaryFile>(name));
    return files.back()->file;
}

bool ArchiveFiles::IsOneOf(const std::string &other) const
{
    for (const auto &f : files)
        if (f->Is(other))
            return true;
    return false;
}

void ArchiveFiles::Commit(bool executable)
{
    for (size_t i = 0; i < files.size(); i++)
        files[i]->Close(executable && i == 0);
    for (const auto &f : files)
        f->Commit();
    for (const std::string &stale : LaterVolumes(files.back()->finalPath))
        unlink(stale.c_str());
}
