/*
 * Encryption of an entry's packed data for the archive writer: padded with
 * zeros to a multiple of 16 bytes and enciphered in stream order with a key
 * set up afresh from the password, as readers decipher it.
 */
#ifndef QEL_PACK_ENTRY_CIPHER_H
#define QEL_PACK_ENTRY_CIPHER_H

#include <cstdint>
#include <string>

#include "pack/byte_stream.h"

namespace qel {

/* Longest password the format takes (the reader's buffer holds 127 bytes and a NUL). */
constexpr size_t MaxPasswordLength = 127;

/* Size bytes of packed, padded and enciphered as they are read. One at a
   time: the key is the cipher's one state, set up at construction.
   Assumption: InitCrcTable() has run and password is 1..127 bytes. */
class EncipheringSource final : public ByteSource {
public:
    EncipheringSource(ByteSource &packed, uint64_t size, const std::string &password);

    static uint64_t PaddedSize(uint64_t size) { return (size + 15) / 16 * 16; }

    size_t Read(uint8_t *data, size_t count) override;
    void Rewind() override; /* not supported: throws WriteError */

private:
    ByteSource &packed;
    uint64_t packedLeft;
    uint8_t block[16];
    size_t blockAt = 16;
};

} // namespace qel

#endif
