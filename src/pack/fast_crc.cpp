#include "pack/fast_crc.h"

#include "integrity/crc.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#include <wmmintrin.h>

namespace qel {

namespace {

/* The fold starts from four blocks; shorter data goes through the table
   CRC (at 64 bytes the fold is already some 1.5 times as fast). */
constexpr uint32_t FoldFrom = 64;

/*
 * x^n mod P as the 64-bit operand of a carry-less multiply.
 *
 * A 16-byte block X, as it lies in memory, is the polynomial L x^64 + H:
 * L is its first eight bytes, H its last eight, earlier bytes are higher
 * powers and within a byte bit 0 is the highest (the reflected order of
 * the CRC). Moving X on by d bits of data multiplies it by x^d; modulo P
 * that is L (x^(d+64) mod P) + H (x^d mod P), two products of at most 96
 * bits, so the result is again one block that the data ahead is added to.
 *
 * In the reflected order a 64-bit value's bit i is the coefficient of
 * x^(63-i), and the carry-less multiply of two such values gives, read in
 * the reflected order of 128 bits, their product times x. So the operands
 * are x^(d+63) mod P for L and x^(d-1) mod P for H.
 *
 * The remainder is built by the CRC's own step: in the reflected order of
 * 32 bits x^0 is bit 31, and multiplying by x modulo P is one bitwise CRC
 * step with a zero bit. Its coefficient of x^k, bit 31-k, moves to bit
 * 63-k of the operand.
 */
constexpr uint64_t FoldOperand(unsigned n)
{
    uint32_t r = 0x80000000u;
    for (unsigned i = 0; i < n; i++)
        r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    return uint64_t(r) << 32;
}

/* The operands of a move by d bits: for L (the low lane) and for H. */
struct FoldOperands {
    uint64_t first;
    uint64_t second;
};

constexpr FoldOperands OperandsFor(unsigned d)
{
    return {FoldOperand(d + 63), FoldOperand(d - 1)};
}

/* Worked out while compiling: four blocks on (512 bits), one block on. */
constexpr FoldOperands ByFourBlocks = OperandsFor(4 * 128);
constexpr FoldOperands ByOneBlock = OperandsFor(128);

__attribute__((target("pclmul"))) inline __m128i Lanes(FoldOperands k)
{
    return _mm_set_epi64x((long long)k.second, (long long)k.first);
}

/* x moved on by the distance the operands k were made for, modulo P. */
__attribute__((target("pclmul"))) inline __m128i Fold(__m128i x, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

__attribute__((target("pclmul"))) inline __m128i Load(const uint8_t *p)
{
    return _mm_loadu_si128((const __m128i *)p);
}

/*
 * Four blocks of 16 bytes are carried side by side, each moved on by 64
 * bytes per step, so that four multiplies are in flight at once; then they
 * are folded into one, which takes the remaining whole blocks. That block
 * is congruent to all the data so far, so its own CRC from zero is the
 * CRC of the data; the table CRC computes it and the last few bytes. The
 * start value enters as the caller's CRC does: added to the first 32 bits.
 * Assumption: size >= FoldFrom.
 */
__attribute__((target("pclmul"))) uint32_t FoldingCrc(uint32_t crc, const uint8_t *p, uint32_t size)
{
    const __m128i byFour = Lanes(ByFourBlocks);
    const __m128i byOne = Lanes(ByOneBlock);
    __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128((int)crc));
    __m128i x1 = Load(p + 16);
    __m128i x2 = Load(p + 32);
    __m128i x3 = Load(p + 48);
    p += 64;
    size -= 64;
    for (; size >= 64; p += 64, size -= 64) {
        x0 = _mm_xor_si128(Fold(x0, byFour), Load(p));
        x1 = _mm_xor_si128(Fold(x1, byFour), Load(p + 16));
        x2 = _mm_xor_si128(Fold(x2, byFour), Load(p + 32));
        x3 = _mm_xor_si128(Fold(x3, byFour), Load(p + 48));
    }
    x1 = _mm_xor_si128(Fold(x0, byOne), x1);
    x2 = _mm_xor_si128(Fold(x1, byOne), x2);
    x3 = _mm_xor_si128(Fold(x2, byOne), x3);
    for (; size >= 16; p += 16, size -= 16)
        x3 = _mm_xor_si128(Fold(x3, byOne), Load(p));
    alignas(16) uint8_t block[16];
    _mm_store_si128((__m128i *)block, x3);
    return UpdateCrc(UpdateCrc(0, block, sizeof block), p, size);
}

bool HasCarrylessMultiply()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul");
}

} // namespace

bool FastCrcFolds()
{
    static const bool folds = HasCarrylessMultiply();
    return folds;
}

uint32_t FastCrc(uint32_t crc, const void *data, uint32_t size)
{
    if (size < FoldFrom || !FastCrcFolds())
        return UpdateCrc(crc, data, size);
    return FoldingCrc(crc, (const uint8_t *)data, size);
}

} // namespace qel

#else

namespace qel {

bool FastCrcFolds()
{
    return false;
}

uint32_t FastCrc(uint32_t crc, const void *data, uint32_t size)
{
    return UpdateCrc(crc, data, size);
}

} // namespace qel

#endif
