#include "pack/archive_writer.h"

#include <cerrno>
#include <cstring>

#include "archive/headers.h"
#include "archive/volume_record.h"
#include "pack/compressor.h"
#include "pack/entry_cipher.h"
#include "pack/fast_crc.h"

namespace qel {

constexpr uint16_t MainVolume = 0x0001;
constexpr uint16_t MainSolid = 0x0008;
constexpr uint16_t FlagContinuedFrom = 0x0001;
constexpr uint16_t FlagContinues = 0x0002;
constexpr uint16_t FlagEncrypted = 0x0004;
constexpr uint16_t FlagSolid = 0x0010;
constexpr uint32_t AttributeDirectory = 0x10;

void WriterOptions::Wipe()
{
    volatile char *p = password.empty() ? nullptr : &password[0];
    for (size_t i = 0; i < password.size(); i++)
        p[i] = 0;
    password.clear();
}

/* An entry's data as it is placed: a source read in order, with a count of
   what is left. */
class ArchiveWriter::DataReader {
public:
    DataReader(ByteSource &source, uint64_t size) : source(source), left(size) {}

    uint64_t Left() const { return left; }

    /* The next count bytes (at most Left()) into data. */
    void Read(uint8_t *data, size_t count)
    {
        left -= count;
        while (count != 0) {
            size_t n = source.Read(data, count);
            if (n == 0)
                throw WriteError("an entry's data ended early: it changed while being read");
            data += n;
            count -= n;
        }
    }

    Bytes Take(size_t count)
    {
        Bytes bytes(count);
        Read(bytes.data(), count);
        return bytes;
    }

private:
    ByteSource &source;
    uint64_t left;
};

ArchiveWriter::ArchiveWriter(std::FILE *out, WriterOptions options, VolumeOutput *volumes, uint64_t start)
    : out(out), options(options), packer(options.level, options.solid, options.threads, options.scratchFolder),
      volumes(options.volumeSize ? volumes : nullptr), size(start),
      limit(this->volumes && options.volumeSize < MaxVolumeSize ? options.volumeSize : UINT64_MAX)
{
    packer.WhileWaiting([this] { return WriteDone(false); });
}

void ArchiveWriter::Emit(const uint8_t *data, size_t count)
{
    if (count != 0 && std::fwrite(data, 1, count, out) != count)
        throw WriteError(std::strerror(errno));
}

/* Copies count bytes of data out, a piece at a time. */
void ArchiveWriter::EmitFrom(DataReader &data, uint64_t count)
{
    uint8_t piece[64 * 1024];
    while (count != 0) {
        size_t n = count < sizeof piece ? size_t(count) : sizeof piece;
        data.Read(piece, n);
        Emit(piece, n);
        count -= n;
    }
}

/* Overwrites bytes written before at offset at of the current volume. */
void ArchiveWriter::Rewrite(int64_t at, const Bytes &bytes)
{
    if (fseeko(out, off_t(at), SEEK_SET) != 0)
        throw WriteError(std::strerror(errno));
    Emit(bytes.data(), bytes.size());
    if (fseeko(out, 0, SEEK_END) != 0)
        throw WriteError(std::strerror(errno));
}

int64_t ArchiveWriter::Tell()
{
    return int64_t(ftello(out));
}

void ArchiveWriter::Write(const Bytes &bytes)
{
    Emit(bytes.data(), bytes.size());
    size += bytes.size();
}

uint16_t ArchiveWriter::MainFlags() const
{
    return uint16_t((options.solid ? MainSolid : 0) | (volumes ? MainVolume : 0) | MAIN_HAS_RECORD);
}

void ArchiveWriter::Begin(const Bytes &comment)
{
    if (comment.size() > MaxCommentSize)
        throw WriteError("the comment is longer than " + std::to_string(MaxCommentSize) + " bytes");
    /* The comment is compressed like a non-solid entry of its own, and kept
       that way only where it is smaller. */
    Bytes packed;
    uint8_t method = MethodStored;
    if (options.level > 0 && !comment.empty()) {
        Compressor compressor(options.level);
        packed = compressor.Compress(comment.data(), comment.size(), false);
        if (packed.size() < comment.size())
            method = uint8_t(MethodStored + options.level);
    }
    Bytes marker = BuildMarker(), main = BuildMainHeader(MainFlags(), comment, packed, method);
    if (volumes && size + marker.size() + main.size() + INTEGRITY_RECORD_SIZE > limit)
        throw VolumeSizeError("the first volume cannot hold the start of the archive in " +
                              std::to_string(limit) + " bytes");
    markerAt = Tell();
    Write(marker);
    Write(main);
    BeginRecord();
}

/* The record's place, filled in when the volume is complete. */
void ArchiveWriter::BeginRecord()
{
    recordAt = Tell();
    Write(BuildIntegrityRecord(RecordFields()));
}

/* The CRC-32 of the volume's bytes from from to end, read back as they are
   now. */
uint32_t ArchiveWriter::ReadBackCrc(int64_t from, int64_t end)
{
    if (end < from || fseeko(out, off_t(from), SEEK_SET) != 0)
        throw WriteError("the volume cannot be read back to check it");
    uint32_t crc = 0xFFFFFFFFu;
    uint8_t piece[64 * 1024];
    for (int64_t left = end - from; left > 0;) {
        size_t n = std::fread(piece, 1, left < int64_t(sizeof piece) ? size_t(left) : sizeof piece, out);
        if (n == 0)
            throw WriteError("the volume cannot be read back to check it: " + std::string(std::strerror(errno)));
        crc = FastCrc(crc, piece, uint32_t(n));
        left -= int64_t(n);
    }
    return ~crc;
}

/* Reads the volume back around its record (the bytes as they are now, file
   headers rewritten in place included) and fills the record in; the first
   volume's also carries the module's script resource. A record cannot
   count 4 GiB or more: such a volume has none, its place a block of data
   that readers pass over. */
void ArchiveWriter::FinishVolume()
{
    if (std::fflush(out) != 0 || fseeko(out, 0, SEEK_END) != 0)
        throw WriteError(std::strerror(errno));
    int64_t end = Tell();
    if (uint64_t(end - markerAt) > options.recordMost) {
        /* the main header no longer announces a record */
        Bytes main(MAIN_HEADER_SIZE);
        if (fseeko(out, off_t(markerAt + MARKER_SIZE), SEEK_SET) != 0 ||
            std::fread(main.data(), 1, main.size(), out) != main.size())
            throw WriteError("the volume cannot be read back to finish it");
        uint16_t flags = uint16_t((main[3] | main[4] << 8) & ~MAIN_HAS_RECORD);
        main[3] = uint8_t(flags);
        main[4] = uint8_t(flags >> 8);
        uint16_t check = HeaderCheck(main.data(), main.size());
        main[0] = uint8_t(check);
        main[1] = uint8_t(check >> 8);
        Rewrite(markerAt + MARKER_SIZE, main);
        Bytes filler = BuildDataBlock(INTEGRITY_RECORD_SIZE - DATA_BLOCK_SIZE);
        filler.resize(INTEGRITY_RECORD_SIZE, 0);
        Rewrite(recordAt, filler);
        return;
    }
    RecordFields record;
    record.volumeLength = uint32_t(end - markerAt);
    record.crcAfter = ReadBackCrc(recordAt + int64_t(INTEGRITY_RECORD_SIZE), end);
    record.crcBefore = ReadBackCrc(markerAt, recordAt);
    record.coversResource = volumeCount == 1 && options.scriptResource;
    record.resourceCrc = options.scriptResourceCrc;
    Rewrite(recordAt, BuildIntegrityRecord(record));
}

void ArchiveWriter::Finish()
{
    packer.Flush();
    WriteDone(true);
    WriteHeldBack();
    FinishVolume();
}

void ArchiveWriter::AddDirectory(const EntryInfo &info)
{
    queue.push_back({info, true, nullptr, 0, 0});
    WriteDone(false);
}

void ArchiveWriter::AddFile(const EntryInfo &info, const Bytes &data)
{
    auto copy = std::make_shared<Bytes>(data);
    AddFile(info, [copy] { return std::make_unique<MemorySource>(*copy); }, data.size());
}

void ArchiveWriter::AddFile(const EntryInfo &info, SourceOpener open, uint64_t dataSize)
{
    std::unique_ptr<ByteSource> source = open();
    uint64_t ticket = packer.Add(*source, dataSize);
    source.reset();
    queue.push_back({info, false, std::move(open), dataSize, ticket});
    WriteDone(false);
}

/* Writes the entries at the front of the queue that are packed (every one,
   waiting for them, when all is set); returns whether it wrote any. */
bool ArchiveWriter::WriteDone(bool all)
{
    bool wrote = false;
    while (!queue.empty()) {
        Queued &entry = queue.front();
        if (!entry.directory && !all && !packer.Done(entry.ticket))
            break;
        WriteQueued(entry);
        queue.pop_front();
        wrote = true;
    }
    return wrote;
}

void ArchiveWriter::WriteQueued(Queued &entry)
{
    FileHeaderFields fields;
    fields.name = entry.info.name;
    fields.fileTime = entry.info.fileTime;
    fields.attributes = entry.info.attributes;
    if (entry.directory) {
        fields.attributes |= AttributeDirectory;
        MemorySource none(nullptr, 0);
        DataReader data(none, 0);
        WriteEntry(fields, data);
        return;
    }
    fields.unpackedSize = entry.size;
    const PackedEntry &packed = packer.Wait(entry.ticket);
    /* a stored entry's packed size is at most its size, padded to 16 */
    uint64_t most = packed.stored ? entry.size + 15 : packed.size + 15;
    fields.wide = options.wideEntries || entry.size > NarrowMost || most > NarrowMost;
    if (packed.stored) {
        WriteStored(fields, entry, packed);
    } else {
        fields.fileCrc = packed.crc;
        fields.method = packed.method;
        if (packed.solid)
            fields.flags |= FlagSolid;
        if (options.password.empty()) {
            DataReader data(*packed.packed, packed.size);
            WriteEntry(fields, data);
        } else {
            fields.flags |= FlagEncrypted;
            EncipheringSource enciphered(*packed.packed, packed.size, options.password);
            DataReader data(enciphered, EncipheringSource::PaddedSize(packed.size));
            WriteEntry(fields, data);
        }
    }
    packer.Release(entry.ticket);
}

namespace {

/* A source's bytes, with their CRC-32 and their count on the way. */
class CountingSource final : public ByteSource {
public:
    CountingSource(ByteSource &inner, std::atomic<uint64_t> &bytes) : inner(inner), bytes(bytes) {}

    size_t Read(uint8_t *data, size_t count) override
    {
        size_t n = inner.Read(data, count);
        crc = FastCrc(crc, data, uint32_t(n));
        bytes += n;
        return n;
    }
    void Rewind() override
    {
        inner.Rewind();
        crc = 0xFFFFFFFFu;
    }
    uint32_t Crc() const { return ~crc; }

private:
    ByteSource &inner;
    std::atomic<uint64_t> &bytes;
    uint32_t crc = 0xFFFFFFFFu;
};

} // namespace

/*
 * A stored entry's data is read again from its file. A header goes before
 * the data with its CRC: in one archive the data is copied as it is read
 * and the header rewritten with the CRC counted on the way; volumes, which
 * write a header into every part, count the CRC first.
 */
void ArchiveWriter::WriteStored(FileHeaderFields &fields, Queued &entry, const PackedEntry &packed)
{
    fields.method = MethodStored;
    std::unique_ptr<ByteSource> source = entry.open();
    CountingSource counted(*source, storedDone);
    bool patch = !volumes && !packed.crcKnown;
    if (!packed.crcKnown && !patch)
        fields.fileCrc = SourceCrc(counted);
    else
        fields.fileCrc = packed.crc;
    int64_t headerAt = Tell();
    if (options.password.empty() || entry.size == 0) {
        DataReader data(counted, entry.size);
        WriteEntry(fields, data);
    } else {
        fields.flags |= FlagEncrypted;
        EncipheringSource enciphered(counted, entry.size, options.password);
        DataReader data(enciphered, EncipheringSource::PaddedSize(entry.size));
        WriteEntry(fields, data);
    }
    if (patch) {
        fields.fileCrc = counted.Crc();
        Rewrite(headerAt, BuildFileHeader(fields, FirstDataSize(fields)));
    } else if (counted.Crc() != fields.fileCrc) {
        throw WriteError("\"" + fields.name + "\" changed while being read");
    }
}

/* Writes the header and the data, or places them in volumes. */
void ArchiveWriter::WriteEntry(FileHeaderFields &fields, DataReader &data)
{
    if (volumes) {
        Place(fields, data);
        return;
    }
    /* a wide entry's data after the first block's goes in blocks of its
       own, whose headers its packed size counts too */
    uint64_t first = data.Left(), blocks = 0;
    if (fields.wide && first > options.wideDataMost) {
        blocks = (first - 1) / options.wideDataMost;
        first = options.wideDataMost;
    }
    fields.packedSize = data.Left() + blocks * DATA_BLOCK_SIZE;
    Bytes head = BuildFileHeader(fields, first);
    size += head.size() + fields.packedSize;
    Emit(head.data(), head.size());
    EmitFrom(data, first);
    while (data.Left() != 0) {
        uint32_t n = uint32_t(data.Left() < options.wideDataMost ? data.Left() : options.wideDataMost);
        Bytes block = BuildDataBlock(n);
        Emit(block.data(), block.size());
        EmitFrom(data, n);
    }
}

/* The data in a file header's own block: all of it for a narrow entry or a
   part of a volume, a wide entry's first block of it otherwise. */
uint64_t ArchiveWriter::FirstDataSize(const FileHeaderFields &fields) const
{
    if (!fields.wide || volumes)
        return fields.packedSize;
    /* (a packed size past the block's most counts the data blocks' headers) */
    return fields.packedSize < options.wideDataMost ? fields.packedSize : options.wideDataMost;
}

/*
 * Puts an entry into the volumes, as one part or several.
 * A volume may end only inside an entry's data, after a part flagged as
 * continuing: readers end their walk at a volume whose last entry does not
 * continue. So each volume keeps the last unit of its last divisible part
 * (two units or more) unwritten, with the small entries after it, until a
 * later part takes that role or is divided; when an entry cannot even begin
 * in the room left, that held-back unit and those entries move on to the
 * next volume instead. A unit is one byte, or a 16-byte block of an
 * encrypted entry, which is only divided between blocks.
 */
void ArchiveWriter::Place(const FileHeaderFields &fields, DataReader &data)
{
    size_t unit = data.Left() == 0 ? 0 : (fields.flags & FlagEncrypted) ? 16 : 1;
    size_t header = BuildFileHeader(fields, 0).size();
    FileHeaderFields part = fields;
    for (;;) {
        uint64_t left = data.Left();
        uint64_t room = limit - size;
        if (header + left <= room) {
            part.packedSize = left;
            size += header + left;
            if (unit == 0 || left < 2 * unit) {
                Bytes bytes = data.Take(size_t(left));
                if (hasOpen) {
                    waiting.push_back({part, std::move(bytes)});
                } else {
                    Bytes head = BuildFileHeader(part, part.packedSize);
                    Emit(head.data(), head.size());
                    Emit(bytes.data(), bytes.size());
                }
                return;
            }
            WriteHeldBack();
            openHeaderAt = Tell();
            openFields = part;
            Bytes head = BuildFileHeader(part, part.packedSize);
            Emit(head.data(), head.size());
            EmitFrom(data, left - unit);
            heldBack = data.Take(unit);
            hasOpen = true;
            return;
        }
        if (unit != 0 && header + unit <= room) {
            uint64_t take = (room - header) / unit * unit;
            /* leave the next volume two units if it can have them, so that
               it too can end inside this entry */
            if (left - take < 2 * unit && take >= 2 * unit)
                take -= unit;
            WriteHeldBack();
            part.flags |= FlagContinues;
            part.packedSize = take;
            Bytes head = BuildFileHeader(part, part.packedSize);
            Emit(head.data(), head.size());
            EmitFrom(data, take);
            BeginNextVolume();
            part = fields;
            part.flags |= FlagContinuedFrom;
            continue;
        }
        EndVolumeEarly(fields.name);
    }
}

/* Writes the held-back unit and the entries waiting behind it. */
void ArchiveWriter::WriteHeldBack()
{
    if (hasOpen)
        Emit(heldBack.data(), heldBack.size());
    hasOpen = false;
    heldBack.clear();
    for (const Waiting &w : waiting) {
        Bytes head = BuildFileHeader(w.fields, w.fields.packedSize);
        Emit(head.data(), head.size());
        Emit(w.data.data(), w.data.size());
    }
    waiting.clear();
}

/* Ends the volume inside the open part: its header, already written, is
   rewritten for the shorter part that continues; the held-back unit and the
   waiting entries begin the next volume. */
void ArchiveWriter::EndVolumeEarly(const std::string &blocked)
{
    if (!hasOpen)
        throw VolumeSizeError("volumes of " + std::to_string(limit) + " bytes are too small: no volume can end before \"" +
                              blocked + "\" (entries without data in a row must fit in one volume with some data)");
    openFields.flags |= FlagContinues;
    openFields.packedSize -= heldBack.size();
    Rewrite(openHeaderAt, BuildFileHeader(openFields, openFields.packedSize));

    FileHeaderFields rest = openFields;
    rest.flags = uint16_t((rest.flags & ~FlagContinues) | FlagContinuedFrom);
    Bytes tail = std::move(heldBack);
    std::vector<Waiting> moved = std::move(waiting);
    hasOpen = false;
    heldBack.clear();
    waiting.clear();
    BeginNextVolume();
    /* their bytes are enciphered already */
    MemorySource tailSource(tail);
    DataReader tailData(tailSource, tail.size());
    Place(rest, tailData);
    for (const Waiting &w : moved) {
        MemorySource source(w.data);
        DataReader data(source, w.data.size());
        Place(w.fields, data);
    }
}

/* The marker and the main header of a further volume: no comment there. */
void ArchiveWriter::BeginNextVolume()
{
    FinishVolume();
    out = volumes->NextVolume();
    volumeCount++;
    size = 0;
    markerAt = Tell();
    Write(BuildMarker());
    Write(BuildMainHeader(MainFlags(), Bytes()));
    BeginRecord();
}

} // namespace qel
