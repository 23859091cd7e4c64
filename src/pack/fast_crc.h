/*
 * The tool's CRC-32: the same CRC as UpdateCrc (reflected, polynomial
 * 0xEDB88320), with the same contract (the caller applies the start value
 * and the final complement), folding 64 bytes a step with the carry-less
 * multiply where the processor has it. The module keeps its small table
 * CRC; the tool uses this one for the data it reads and unpacks.
 */
#ifndef QEL_PACK_FAST_CRC_H
#define QEL_PACK_FAST_CRC_H

#include <cstdint>

namespace qel {

/* Folds size bytes into crc and returns the new running value, as
   UpdateCrc does (a FoldCrcRoutine). Short inputs, processors without the
   carry-less multiply and other architectures go through UpdateCrc.
   Assumption: InitCrcTable() has run. */
uint32_t FastCrc(uint32_t crc, const void *data, uint32_t size);

/* Whether FastCrc folds with the carry-less multiply on this processor. */
bool FastCrcFolds();

} // namespace qel

#endif
