/*
 * Packs a local calendar time into one 32-bit word by shifting each field into place, and turns
 * such a word back into text with the matching shifts and masks.
 */
#include "pack/dos_time.h"

#include <cstdio>

namespace qel {

uint32_t ToDosTime(std::time_t when)
{
    const std::tm *local = std::localtime(&when); /* the tool is single-threaded */
    if (!local || local->tm_year < 80)
        return (0u << 25) | (1u << 21) | (1u << 16); /* 1980-01-01 00:00:00 */
    const std::tm &t = *local;
    // The year has seven bits, so 1980 + 127 is the last that fits.
    if (t.tm_year > 80 + 127)
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    // Halved seconds fit five bits but lose odd values: 31 is stored as 15 and shown as 30.
    return uint32_t(t.tm_year - 80) << 25 | uint32_t(t.tm_mon + 1) << 21 |
           uint32_t(t.tm_mday) << 16 | uint32_t(t.tm_hour) << 11 |
           uint32_t(t.tm_min) << 5 | uint32_t(t.tm_sec / 2);
}

std::string FormatDosTime(uint32_t dosTime)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u",
                  1980 + (dosTime >> 25), (dosTime >> 21) & 0x0F, (dosTime >> 16) & 0x1F,
                  (dosTime >> 11) & 0x1F, (dosTime >> 5) & 0x3F, (dosTime & 0x1F) * 2);
    return text;
}

} // namespace qel
