#include "unpack/match_copy.h"

#include <string.h>

/*
 * The result of a copy byte by byte: one byte repeated at distance 1; at
 * distance 8 or more, eight bytes at a time, each group loaded before it is
 * stored, which reads only bytes that byte order would also have found in
 * place; the tail as one more group that overlaps the last.
 */
void CopyWithinWindow(uint8_t *to, const uint8_t *from, uint32_t length, uint32_t distance)
{
    uint32_t i = 0;
    if (distance == 1) {
        memset(to, *from, length);
        return;
    }
    if (distance >= 8) {
        uint64_t group;
        for (; i + 8 <= length; i += 8) {
            memcpy(&group, from + i, 8);
            memcpy(to + i, &group, 8);
        }
        /* the last group again, ending at the match's end: the bytes it
           stores twice get the values they already have, unless the
           source lies ahead (a distance near the whole window), where it
           would read bytes the copy has changed */
        if (length >= 8 && from < to) {
            memcpy(&group, from + length - 8, 8);
            memcpy(to + length - 8, &group, 8);
            return;
        }
    }
    for (; i < length; i++)
        to[i] = from[i];
}

uint32_t CopyAroundWindowEnd(uint8_t *window, uint32_t out, uint32_t length, uint32_t distance)
{
    for (uint32_t i = 0; i < length; i++) {
        window[out] = window[(out - distance) & WINDOW_MASK];
        out = (out + 1) & WINDOW_MASK;
    }
    return out;
}
