/*
 * The archive writer: marker, main header with an optional stored comment,
 * then one file header and its packed data per entry, onto an open file.
 * Entries are packed by EntryPacker and, given a password, enciphered.
 * Given a volume size, the archive is split over volumes of at most that
 * many bytes (the rules are in docs/FORMAT.md, section 4).
 *
 * An entry's data is read a piece at a time when it is added and packed by
 * the PackPipeline, on several threads; the entries are written in order as
 * they are done, while later ones are read. Every byte goes out through
 * Emit, in order, except a file header rewritten in place through Rewrite:
 * when a volume ends inside its part, and when a file stored at once gets
 * its CRC, computed as it is copied. Each volume begins with its
 * marker, main header and integrity record; when the volume is complete,
 * FinishVolume reads it back and fills the record in with the volume's
 * length and the CRC-32 of the bytes before and after the record.
 */
#ifndef QEL_PACK_ARCHIVE_WRITER_H
#define QEL_PACK_ARCHIVE_WRITER_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "pack/archive_format.h"
#include "pack/byte_stream.h"
#include "pack/pack_pipeline.h"
#include "pack/write_error.h"

namespace qel {

/* A volume's integrity record counts its length in 32 bits. */
constexpr uint64_t MaxVolumeSize = 0xFFFFFFFF;

struct WriterOptions {
    int level = 3;        /* 0 stored, 1 fastest .. 5 smallest */
    bool solid = false;   /* entries share one decoder state */
    std::string password; /* empty: entries are not enciphered */
    uint64_t volumeSize = 0; /* 0: one archive; else the largest volume in bytes */
    std::string scratchFolder; /* where a large entry's packed data waits; empty: the system's */
    /* The installer's module runs its own script resource, of this CRC-32:
       the first volume's integrity record proves it too. */
    bool scriptResource = false;
    uint32_t scriptResourceCrc = 0;
    unsigned threads = 1;  /* packing threads; the archive is the same for every count */
    bool wideEntries = false; /* every file in the wide form (block 0x7D), not only those that need it */
    uint32_t wideDataMost = WideDataMost; /* the most data in one block of a wide entry */
    uint64_t recordMost = MaxVolumeSize; /* the longest volume an integrity record counts (tests set less) */

    WriterOptions() = default;
    WriterOptions(const WriterOptions &) = default;
    WriterOptions &operator=(const WriterOptions &) = default;
    ~WriterOptions() { Wipe(); }
    /* Overwrites the password's characters and empties it. */
    void Wipe();
};

/* Opens an entry's data, afresh each time (it is read again when it is
   stored after all). Throws what opening throws. */
using SourceOpener = std::function<std::unique_ptr<ByteSource>()>;

/* What an entry is, apart from its data. */
struct EntryInfo {
    std::string name;        /* code page 437, backslashes, at most MaxNameSize */
    uint32_t fileTime = 0;   /* DOS date and time */
    uint32_t attributes = 0; /* DOS attribute bits */
};

/* Where the later volumes of a split archive go. */
class VolumeOutput {
public:
    /* An empty file open for binary writing (and seeking) for the volume
       after the current one; it is kept and closed by the implementation.
       Throws WriteError. */
    virtual std::FILE *NextVolume() = 0;

protected:
    ~VolumeOutput() = default;
};


class ArchiveWriter {
public:
    /* Writes to out, which the caller opened for binary writing and closes;
       start bytes (an installer module) are already in it. With a volume
       size in options, later volumes come from volumes, and the start bytes
       count toward the first volume. */
    ArchiveWriter(std::FILE *out, WriterOptions options, VolumeOutput *volumes = nullptr, uint64_t start = 0);

    /* The marker and the main header; comment may be empty.
       Throws WriteError when the comment is too long or writing fails. */
    void Begin(const Bytes &comment);

    /* A folder entry (also for empty folders). */
    void AddDirectory(const EntryInfo &info);

    /* A file entry of size bytes, which a source from open gives; it is
       read now, and written once it is packed (at the latest by Finish).
       Throws WriteError, and what opening and reading throw. */
    void AddFile(const EntryInfo &info, SourceOpener open, uint64_t size);
    /* The same for data in memory. */
    void AddFile(const EntryInfo &info, const Bytes &data);

    /* Writes the entries still being packed and what a split archive still
       holds back. Throws WriteError. */
    void Finish();

    /* Bytes of the entries' data packed or stored so far; safe to call from
       any thread (for a progress line). */
    uint64_t BytesDone() const { return packer.BytesCoded() + storedDone.load(); }

    /* Bytes in the current volume so far (the whole archive when not split). */
    uint64_t Size() const { return size; }

    /* Volumes begun so far. */
    unsigned Volumes() const { return volumeCount; }

private:
    /* An entry or a part whose header and data wait to be written. */
    struct Waiting {
        FileHeaderFields fields;
        Bytes data;
    };
    /* An entry added and not yet written. */
    struct Queued {
        EntryInfo info;
        bool directory;
        SourceOpener open;
        uint64_t size;
        uint64_t ticket; /* the packer's number for it */
    };
    class DataReader;

    bool WriteDone(bool all);
    void WriteQueued(Queued &entry);
    void WriteStored(FileHeaderFields &fields, Queued &entry, const PackedEntry &packed);
    void WriteEntry(FileHeaderFields &fields, DataReader &data);
    uint64_t FirstDataSize(const FileHeaderFields &fields) const;
    void Write(const Bytes &bytes);
    void Emit(const uint8_t *data, size_t count);
    void EmitFrom(DataReader &data, uint64_t count);
    void Rewrite(int64_t at, const Bytes &bytes);
    int64_t Tell();
    uint16_t MainFlags() const;

    void Place(const FileHeaderFields &fields, DataReader &data);
    void WriteHeldBack();
    void EndVolumeEarly(const std::string &blocked);
    void BeginNextVolume();
    void BeginRecord();
    uint32_t ReadBackCrc(int64_t from, int64_t end);
    void FinishVolume();

    std::FILE *out;
    WriterOptions options;
    PackPipeline packer;
    std::deque<Queued> queue;
    std::atomic<uint64_t> storedDone{0}; /* bytes of stored entries written */
    VolumeOutput *volumes;
    uint64_t size = 0;      /* bytes of the current volume, held-back ones included */
    uint64_t limit;         /* the most a volume may hold */
    unsigned volumeCount = 1;
    int64_t markerAt = 0; /* offsets in the current volume's file */
    int64_t recordAt = 0;

    /* The last part in this volume with at least two units of data: its
       last unit is held back, so the volume can still end inside it. */
    bool hasOpen = false;
    int64_t openHeaderAt = 0;
    FileHeaderFields openFields;
    Bytes heldBack;
    std::vector<Waiting> waiting; /* small entries after it, not yet written */
};

} // namespace qel

#endif
