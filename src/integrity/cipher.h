/*
 * The block cipher of encrypted entries: a 32-round Feistel network on four
 * 32-bit words with a password-permuted substitution table and a running key
 * that absorbs every ciphertext block. The initial key words and substitution
 * table are format constants (docs/FORMAT.md).
 */
#ifndef QEL_INTEGRITY_CIPHER_H
#define QEL_INTEGRITY_CIPHER_H

#include <stdint.h>

extern uint32_t CipherKeyWords[4];
extern uint8_t CipherSBox[256];

/* Starts the key afresh from the constants and mixes the password in.
   Assumption: CrcTable has been built. */
void SetCipherKey(const char *password);

/* One 16-byte block in place; both advance the key from the ciphertext. */
void EncipherBlock(uint8_t *block);
void DecipherBlock(uint8_t *block);

/* Folds a ciphertext block into CipherKeyWords. */
void UpdateCipherKey(const uint8_t *block);

#endif
