/*
 * The packed data of one entry while it is being made: its size must be in
 * the file header before the data, and a compressed entry that does not
 * shrink is stored instead. Small entries stay in memory; a large one spills
 * into an unnamed scratch file, so memory stays bounded.
 */
#ifndef QEL_PACK_SPOOL_H
#define QEL_PACK_SPOOL_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pack/byte_stream.h"

namespace qel {

class Spool final : public ByteSink, public ByteSource {
public:
    /* folder: where a scratch file is made (empty: the system's place). */
    explicit Spool(std::string folder);
    ~Spool();
    Spool(const Spool &) = delete;
    Spool &operator=(const Spool &) = delete;

    /* Empties it for the next entry; the scratch file is kept for reuse. */
    void Clear();
    uint64_t Size() const { return size; }

    /* Throws WriteError. */
    void Put(const uint8_t *data, size_t count) override;
    /* After the last Put: reads from the start. */
    size_t Read(uint8_t *data, size_t count) override;
    void Rewind() override;

private:
    void Spill();

    std::string folder;
    std::vector<uint8_t> memory;
    std::FILE *file = nullptr; /* holds everything once spilled */
    bool spilled = false;
    uint64_t size = 0;
    uint64_t readAt = 0;
};

} // namespace qel

#endif
