#include "pack/archive_writer.h"

#include <cerrno>
#include <cstring>

#include "pack/entry_cipher.h"

namespace qel {

constexpr uint16_t MainSolid = 0x0008;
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

ArchiveWriter::ArchiveWriter(std::FILE *out, WriterOptions options)
    : out(out), options(options), packer(options.level, options.solid)
{
}

void ArchiveWriter::Write(const Bytes &bytes)
{
    if (size + bytes.size() > MaxArchiveSize)
        throw WriteError("the archive would exceed 2 GiB, which readers cannot address");
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
        throw WriteError(std::strerror(errno));
    size += bytes.size();
}

void ArchiveWriter::Begin(const Bytes &comment)
{
    if (comment.size() > MaxCommentSize)
        throw WriteError("the comment is longer than " + std::to_string(MaxCommentSize) + " bytes");
    Write(BuildMarker());
    Write(BuildMainHeader(options.solid ? MainSolid : 0, comment));
}

void ArchiveWriter::AddDirectory(const EntryInfo &info)
{
    FileHeaderFields fields;
    fields.name = info.name;
    fields.fileTime = info.fileTime;
    fields.attributes = info.attributes | AttributeDirectory;
    Bytes none;
    WriteEntry(fields, none);
}

void ArchiveWriter::AddFile(const EntryInfo &info, const Bytes &data)
{
    if (data.size() > MaxEntrySize)
        throw WriteError("\"" + info.name + "\" is 2 GiB or larger, which readers cannot count");
    FileHeaderFields fields;
    fields.name = info.name;
    fields.fileTime = info.fileTime;
    fields.attributes = info.attributes;
    fields.unpackedSize = uint32_t(data.size());
    fields.fileCrc = DataCrc(data.data(), data.size());
    PackedEntry entry = packer.Pack(data);
    fields.method = entry.method;
    if (entry.solid)
        fields.flags |= FlagSolid;
    WriteEntry(fields, entry.packed);
}

/* Enciphers when a password is set (padding to whole blocks), then writes
   the header and the data. Splitting into volumes will cut here. */
void ArchiveWriter::WriteEntry(FileHeaderFields &fields, Bytes &packed)
{
    if (!options.password.empty() && !packed.empty()) {
        EncryptPacked(packed, options.password);
        fields.flags |= FlagEncrypted;
    }
    fields.packedSize = uint32_t(packed.size());
    Write(BuildFileHeader(fields));
    Write(packed);
}

} // namespace qel
