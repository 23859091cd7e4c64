#include "pack/entry_cipher.h"

#include "integrity/cipher.h"

namespace qel {

void EncryptPacked(std::vector<uint8_t> &packed, const std::string &password)
{
    packed.resize((packed.size() + 15) / 16 * 16, 0);
    SetCipherKey(password.c_str());
    for (size_t at = 0; at < packed.size(); at += 16)
        EncipherBlock(packed.data() + at);
}

} // namespace qel
