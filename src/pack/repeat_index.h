/*
 * A sparse index of a piece's bytes, for data that does not pack but may
 * repeat (two copies of one compressed file in a solid stream): the match
 * finder leaves such data out, so this index alone finds the copy. It keeps
 * the positions where the content chooses them (where a rolling hash of the
 * last bytes has its low bits clear, about one in 32), so a repeat meets the
 * same positions at the same places, and looks them up by their next 8 bytes.
 */
#ifndef QEL_PACK_REPEAT_INDEX_H
#define QEL_PACK_REPEAT_INDEX_H

#include <cstdint>
#include <vector>

#include "pack/match_finder.h"

namespace qel {

class RepeatIndex {
public:
    /* Empties it, with 2^bits places (at most 18): about four for each
       position it will keep. */
    void Reset(uint32_t bits);
    uint32_t Bits() const { return bits; }

    /* Keeps the chosen positions of buf[from, to) (their 8 bytes lying
       before end); the rolling hash starts at from. */
    void Add(const uint8_t *buf, uint32_t from, uint32_t to, uint32_t end);

    /* The first match found at a chosen position of buf[from, to) with an
       earlier one, at least base and within the window, at least minLength
       long: its start and the match, extended backwards no further than
       back and forwards no further than limit. False when there is none. */
    bool Find(const uint8_t *buf, uint32_t base, uint32_t back, uint32_t from, uint32_t to, uint32_t limit,
              uint32_t minLength, Match &match, uint32_t &start) const;

    /* Moves every stored position down by shift. */
    void Rebase(uint32_t shift);

private:
    template <typename Visit> static void Chosen(const uint8_t *buf, uint32_t from, uint32_t to, Visit visit);

    std::vector<uint32_t> slots; /* position + 1 by the hash of its 8 bytes, 0 = none */
    uint32_t bits = 0;
};

} // namespace qel

#endif
