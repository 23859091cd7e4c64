/*
 * The one CRC-32 of the system (reflected, polynomial 0xEDB88320). It serves
 * the data check of every file, the 16-bit header and comment checks, and the
 * block cipher's key mixing. Callers apply the start value 0xFFFFFFFF and the
 * final complement themselves.
 */
#ifndef QEL_INTEGRITY_CRC_H
#define QEL_INTEGRITY_CRC_H

#include <stdint.h>

extern uint32_t CrcTable[256];

/* Fills CrcTable; called once at start-up, before any header is checked. */
void InitCrcTable();

/* Folds size bytes into crc and returns the new running value. */
uint32_t UpdateCrc(uint32_t crc, const void *data, uint32_t size);

/* A routine with UpdateCrc's contract: a host's faster form of it. */
typedef uint32_t FoldCrcRoutine(uint32_t crc, const void *data, uint32_t size);

#endif
