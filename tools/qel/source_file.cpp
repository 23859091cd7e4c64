/*
 * Feeds a file to its reader in pieces while proving that it does not change. Read keeps a
 * position and a running CRC; when the expected size is reached, EndOfPass checks that the file
 * ends there and compares the CRC with the first full pass. Rewind starts another pass but keeps
 * that first CRC.
 */
#include "source_file.h"

#include <cerrno>
#include <cstring>

#include "pack/fast_crc.h"
#include "source_tree.h"

SourceFile::SourceFile(const std::string &path, uint64_t expected, std::function<void(uint64_t)> onRead)
    : path(path), onRead(std::move(onRead)), expected(expected)
{
    in = std::fopen(path.c_str(), "rb");
    if (!in)
        throw qel::SourceError("cannot read \"" + path + "\": " + std::strerror(errno));
}

SourceFile::~SourceFile()
{
    std::fclose(in);
}

void SourceFile::Changed()
{
    throw qel::SourceError("cannot read \"" + path + "\": it changed while being read");
}

/* At the promised size the file must end, and match an earlier reading. */
void SourceFile::EndOfPass()
{
    if (passDone)
        return;
    passDone = true;
    if (std::fgetc(in) != EOF)
        Changed();
    if (readOnce && crc != firstCrc)
        Changed();
    firstCrc = crc;
    readOnce = true;
}

size_t SourceFile::Read(uint8_t *data, size_t size)
{
    uint64_t left = expected - at;
    size_t want = size < left ? size : size_t(left);
    // An empty file gets its end check here, since no bytes are ever read from it.
    if (want == 0) {
        EndOfPass();
        return 0;
    }
    size_t got = std::fread(data, 1, want, in);
    if (std::ferror(in))
        throw qel::SourceError("cannot read \"" + path + "\": " + std::strerror(errno));
    if (got != want)
        Changed();
    crc = qel::FastCrc(crc, data, uint32_t(got));
    at += got;
    if (onRead)
        onRead(at);
    // Checking along with the last bytes serves callers that stop at the expected size and never
    // ask again.
    if (at == expected)
        EndOfPass();
    return got;
}

void SourceFile::Rewind()
{
    if (std::fseek(in, 0, SEEK_SET) != 0)
        throw qel::SourceError("cannot read \"" + path + "\": " + std::strerror(errno));
    at = 0;
    crc = 0xFFFFFFFFu;
    passDone = false;
}
