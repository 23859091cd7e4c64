#include "pack/repeat_index.h"

#include <algorithm>
#include <cstring>

namespace qel {

namespace {

enum : uint32_t {
    MAX_SLOT_BITS = 18,
    CHOSEN_MASK = 31, /* a position is chosen when these bits of the rolling hash are clear */
    KEY_BYTES = 8,
};

/* The rolling hash's value of each byte: fixed pseudo-random words. */
struct GearTable {
    uint64_t value[256];

    GearTable()
    {
        uint64_t x = 0x9E3779B97F4A7C15ull;
        for (uint64_t &v : value) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            v = x;
        }
    }
};

const GearTable gear;

uint32_t SlotOf(const uint8_t *p, uint32_t bits)
{
    uint64_t v;
    memcpy(&v, p, sizeof v);
    return (uint32_t)((v * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

} // namespace

/* Calls visit(pos) for each chosen position of buf[from, to): the hash
   takes in each byte with a shift, so it depends on the last 64 bytes. */
template <typename Visit> void RepeatIndex::Chosen(const uint8_t *buf, uint32_t from, uint32_t to, Visit visit)
{
    uint64_t h = 0;
    for (uint32_t pos = from; pos < to; pos++) {
        h = (h << 1) + gear.value[buf[pos]];
        if ((h >> 40 & CHOSEN_MASK) == 0 && !visit(pos))
            return;
    }
}

void RepeatIndex::Reset(uint32_t slotBits)
{
    bits = slotBits < MAX_SLOT_BITS ? slotBits : MAX_SLOT_BITS;
    slots.assign(1u << bits, 0);
}

void RepeatIndex::Add(const uint8_t *buf, uint32_t from, uint32_t to, uint32_t end)
{
    uint32_t *table = slots.data();
    Chosen(buf, from, to, [&](uint32_t pos) {
        if (pos + KEY_BYTES <= end)
            table[SlotOf(buf + pos, bits)] = pos + 1;
        return true;
    });
}

bool RepeatIndex::Find(const uint8_t *buf, uint32_t base, uint32_t back, uint32_t from, uint32_t to,
                       uint32_t limit, uint32_t minLength, Match &match, uint32_t &start) const
{
    bool found = false;
    Chosen(buf, from, to, [&](uint32_t pos) {
        if (pos + KEY_BYTES > limit)
            return false;
        uint32_t slot = slots[SlotOf(buf + pos, bits)];
        if (slot == 0 || slot - 1 >= pos || slot - 1 < base || pos - (slot - 1) > LZ_WINDOW)
            return true;
        uint32_t at = slot - 1;
        uint32_t length = CommonLength(buf + at, buf + pos, limit - pos);
        if (length < KEY_BYTES)
            return true;
        uint32_t before = 0;
        while (pos - before > back && at - before > base && buf[pos - before - 1] == buf[at - before - 1])
            before++;
        if (length + before < minLength)
            return true;
        start = pos - before;
        match = {length + before, pos - at};
        found = true;
        return false;
    });
    return found;
}

void RepeatIndex::Rebase(uint32_t shift)
{
    for (uint32_t &v : slots)
        v = v > shift ? v - shift : 0;
}

} // namespace qel
