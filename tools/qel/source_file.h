/*
 * A file to pack, read a piece at a time: it must have the size it had when
 * the tree was collected, and the same bytes each time it is read.
 */
#ifndef QEL_TOOLS_SOURCE_FILE_H
#define QEL_TOOLS_SOURCE_FILE_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "pack/byte_stream.h"

class SourceFile final : public qel::ByteSource {
public:
    /* Throws qel::SourceError when the file cannot be opened. onRead, when
       given, hears how far into the file reading has come. */
    SourceFile(const std::string &path, uint64_t expected, std::function<void(uint64_t)> onRead = {});
    ~SourceFile();
    SourceFile(const SourceFile &) = delete;
    SourceFile &operator=(const SourceFile &) = delete;

    /* Throw qel::SourceError when reading fails or the file changed. */
    size_t Read(uint8_t *data, size_t size) override;
    void Rewind() override;

private:
    void EndOfPass();
    [[noreturn]] void Changed();

    std::string path;
    std::function<void(uint64_t)> onRead;
    std::FILE *in;
    uint64_t expected;
    uint64_t at = 0;
    uint32_t crc = 0xFFFFFFFFu;
    uint32_t firstCrc = 0;
    bool passDone = false; /* the end of the current pass was checked */
    bool readOnce = false; /* a whole pass was read: later ones must match it */
};

#endif
