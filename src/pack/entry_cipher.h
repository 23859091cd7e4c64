/*
 * Encryption of an entry's packed data for the archive writer: pads it to a
 * multiple of 16 bytes and enciphers it in stream order with a key set up
 * afresh from the password, as readers decipher it.
 */
#ifndef QEL_PACK_ENTRY_CIPHER_H
#define QEL_PACK_ENTRY_CIPHER_H

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

/* Longest password the format takes (the reader's buffer holds 127 bytes and a NUL). */
constexpr size_t MaxPasswordLength = 127;

/* Pads packed with zeros to a multiple of 16 and enciphers it in place.
   Assumption: InitCrcTable() has run and password is 1..127 bytes. */
void EncryptPacked(std::vector<uint8_t> &packed, const std::string &password);

} // namespace qel

#endif
