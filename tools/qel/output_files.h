/*
 * The files `qel a` writes: each under a temporary name beside its final one,
 * renamed over it only when the whole archive is written, so a failed run
 * leaves no half archive; and the names of later volumes.
 */
#ifndef QEL_TOOLS_OUTPUT_FILES_H
#define QEL_TOOLS_OUTPUT_FILES_H

#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "pack/archive_writer.h"

struct PendingFile;

/* One file under a temporary name; removed at destruction unless committed,
   and by an interrupt (SIGINT, SIGTERM, SIGHUP) before that. */
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string &finalPath); /* throws qel::WriteError */
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    /* Flushes and closes the file; executable as far as the umask allows. */
    void Close(bool executable);
    /* Renames it to its final name. Throws qel::WriteError. */
    void Commit();
    /* True when other names this file. */
    bool Is(const std::string &other) const;

    std::FILE *file = nullptr;
    const std::string finalPath;

private:
    std::string path;
    std::unique_ptr<PendingFile> pending;
    dev_t device = 0;
    ino_t inode = 0;
    bool committed = false;
};

/* The name of the volume after path, by the installer's own rule
   (setup.exe, setup.q00, setup.q01, ...); empty when there is none. */
std::string NextVolumePath(const std::string &path);

/* Existing files that follow path as volumes of a QEL archive, in order. */
std::vector<std::string> LaterVolumes(const std::string &path);

/* The archive's files: the first, and later volumes as the writer asks. */
class ArchiveFiles : public qel::VolumeOutput {
public:
    explicit ArchiveFiles(const std::string &archive);

    std::FILE *First() { return files.front()->file; }
    std::FILE *NextVolume() override;
    bool IsOneOf(const std::string &other) const;

    /* Renames every file to its name and removes the later volumes of an
       earlier, longer run. The first is executable when asked. */
    void Commit(bool executable);

private:
    std::vector<std::unique_ptr<TemporaryFile>> files;
};

#endif
