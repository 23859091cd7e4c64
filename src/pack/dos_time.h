/*
 * DOS date and time of file headers: date in the high 16 bits (year - 1980,
 * month, day), time in the low 16 bits (hours, minutes, seconds / 2), in the
 * local time of the machine that packs.
 */
#ifndef QEL_PACK_DOS_TIME_H
#define QEL_PACK_DOS_TIME_H

#include <cstdint>
#include <ctime>
#include <string>

namespace qel {

/* The DOS form of a time; times outside 1980..2107 are clamped to the range. */
uint32_t ToDosTime(std::time_t when);

/* "YYYY-MM-DD HH:MM:SS" of a DOS date and time, as stored. */
std::string FormatDosTime(uint32_t dosTime);

} // namespace qel

#endif
