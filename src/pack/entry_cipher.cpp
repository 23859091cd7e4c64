/*
 * Hands out packed data enciphered: each 16-byte block is filled from the source, enciphered in
 * place and then copied out in whatever portions callers ask for. Blocks go through the cipher
 * strictly in stream order after the constructor has set the key.
 */
#include "pack/entry_cipher.h"

#include <algorithm>
#include <cstring>

#include "integrity/cipher.h"
#include "pack/write_error.h"

namespace qel {

EncipheringSource::EncipheringSource(ByteSource &packed, uint64_t size, const std::string &password)
    : packed(packed), packedLeft(size)
{
    SetCipherKey(password.c_str());
}

size_t EncipheringSource::Read(uint8_t *data, size_t count)
{
    size_t done = 0;
    while (done < count) {
        if (blockAt == 16) {
            if (packedLeft == 0)
                break;
            size_t want = packedLeft < 16 ? size_t(packedLeft) : 16, got = 0;
            // Zeros pad a short last block: of 20 bytes, the second block takes 4 and keeps 12
            // zeros, so 32 come out.
            memset(block, 0, sizeof block);
            while (got < want) {
                size_t n = packed.Read(block + got, want - got);
                if (n == 0)
                    throw WriteError("an entry's data ended early: it changed while being read");
                got += n;
            }
            packedLeft -= want;
            EncipherBlock(block);
            blockAt = 0;
        }
        size_t n = std::min(count - done, 16 - blockAt);
        memcpy(data + done, block + blockAt, n);
        blockAt += n;
        done += n;
    }
    return done;
}

void EncipheringSource::Rewind()
{
    throw WriteError("enciphered data cannot be read twice");
}

} // namespace qel
