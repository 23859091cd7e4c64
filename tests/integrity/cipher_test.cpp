/*
 * These tests run the block cipher against its global state: SetCipherKey fills CipherKeyWords and
 * CipherSBox from a password, and the blocks processed afterwards move the key on. Results
 * therefore depend on the order of calls, and each test builds the CRC table and sets a password
 * before it looks at anything.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "integrity/cipher.h"
#include "integrity/crc.h"

namespace {

struct KeyState {
    uint32_t words[4];
    uint8_t box[256];
};

// The cipher keeps its key in globals, so this copy is the only way back to the state before the
// first block.
KeyState Snapshot()
{
    KeyState s;
    memcpy(s.words, CipherKeyWords, sizeof s.words);
    memcpy(s.box, CipherSBox, sizeof s.box);
    return s;
}

void Restore(const KeyState &s)
{
    memcpy(CipherKeyWords, s.words, sizeof s.words);
    memcpy(CipherSBox, s.box, sizeof s.box);
}

} // namespace

TEST(Cipher, DecipherUndoesEncipherAndBothSidesEndWithTheSameKey)
{
    InitCrcTable();
    std::mt19937 random(11);
    for (size_t length : {1, 15, 16, 17, 127}) {
        std::string password;
        // 1 + random() % 255 gives 1 to 255, never 0, so c_str() is not cut short and the password
        // has the full length under test.
        for (size_t i = 0; i < length; i++)
            password += (char)(1 + random() % 255);
        SetCipherKey(password.c_str());
        KeyState start = Snapshot();
        uint8_t blocks[8][16], plain[8][16];
        for (auto &block : blocks)
            for (auto &b : block)
                b = (uint8_t)random();
        memcpy(plain, blocks, sizeof plain);
        for (auto &block : blocks)
            EncipherBlock(block);
        KeyState afterEncipher = Snapshot();
        EXPECT_NE(memcmp(plain, blocks, sizeof plain), 0);
        // Deciphering has to start from the key that enciphering started from, not from the one
        // that eight blocks have left behind.
        Restore(start);
        for (auto &block : blocks)
            DecipherBlock(block);
        EXPECT_EQ(memcmp(plain, blocks, sizeof plain), 0) << "password length " << length;
        EXPECT_EQ(memcmp(afterEncipher.words, CipherKeyWords, sizeof CipherKeyWords), 0);
    }
}

TEST(Cipher, TheSubstitutionTableStaysAPermutation)
{
    InitCrcTable();
    for (const char *password : {"", "a", "secret", "0123456789abcdef0123456789abcdef"}) {
        SetCipherKey(password);
        bool seen[256] = {};
        // 256 entries that reach all 256 slots leave no room for a repeated value.
        for (int i = 0; i < 256; i++)
            seen[CipherSBox[i]] = true;
        for (int i = 0; i < 256; i++)
            ASSERT_TRUE(seen[i]) << password;
    }
}

TEST(Cipher, AnAllZeroBlockLeavesTheKeyAndAnEmptyPasswordLeavesTheConstants)
{
    InitCrcTable();
    SetCipherKey("");
    EXPECT_EQ(CipherKeyWords[0], 0x243F6A88u);
    EXPECT_EQ(CipherKeyWords[3], 0x03707344u);
    SetCipherKey("key");
    uint32_t words[4];
    memcpy(words, CipherKeyWords, sizeof words);
    uint8_t zero[16] = {};
    UpdateCipherKey(zero);
    EXPECT_EQ(memcmp(words, CipherKeyWords, sizeof words), 0);
    /* bytes 1, 5, 9, 13 equal in pairs leave K1 as it was */
    uint8_t pairs[16] = {9, 7, 0, 0, 3, 7, 0, 0, 5, 8, 0, 0, 3, 8, 0, 0};
    // Bytes 1 and 5 are both 7, bytes 9 and 13 both 8, while bytes 0, 4, 8 and 12 are 9, 3, 5 and
    // 3, so only word 0 is expected to differ.
    UpdateCipherKey(pairs);
    EXPECT_EQ(words[1], CipherKeyWords[1]);
    EXPECT_NE(words[0], CipherKeyWords[0]);
}

/* Known answers: they pin the format constants and the key set-up, so that
   archives encrypted today still open tomorrow. */
TEST(Cipher, KnownAnswers)
{
    InitCrcTable();
    SetCipherKey("");
    const uint8_t initialBoxStart[8] = {CipherSBox[0], CipherSBox[1], CipherSBox[2], CipherSBox[3],
                                        CipherSBox[4], CipherSBox[5], CipherSBox[6], CipherSBox[7]};
    SetCipherKey("password");
    uint8_t block[16];
    for (int i = 0; i < 16; i++)
        block[i] = (uint8_t)i;
    EncipherBlock(block);
    char text[64];
    char *p = text;
    for (uint8_t b : initialBoxStart)
        p += sprintf(p, "%02x", b);
    EXPECT_STREQ(text, "181e68504db0a00d");
    p = text;
    for (uint8_t b : block)
        p += sprintf(p, "%02x", b);
    EXPECT_STREQ(text, "e160f3d5cfe14bfa5a48dcffa34ee9c9");
}
