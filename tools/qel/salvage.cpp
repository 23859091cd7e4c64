/*
 * Keeps one tally of a salvaging extraction and turns it into a summary and an exit status.
 * StartSalvage clears the tally. For each entry, NoteDamagedHeader has to come before
 * SalvageLeavesOut, which compares block positions, and NoteSalvagedEntry follows once the outcome
 * is known. They read the entry from entryState, so they must run while it still describes that
 * entry. EndSalvage measures ArchiveStream and belongs before its closing.
 */
#include "salvage.h"

#include <string>

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume_record.h"
#include "extract/failures.h"
#include "pack/entry_names.h"
#include "platform/linux/codepages.h"
#include "run/fatal.h"
#include "run/host.h"
#include "tool.h"

namespace {

struct Salvage {
    bool on = false, intact = true;
    int32_t damagedHeaderAt = -1; /* the block whose header failed its check */
    int32_t countedAt = -1;       /* the block last counted (an entry read again counts once) */
    uint64_t files = 0, saved = 0, failed = 0, leftOut = 0, damagedData = 0;
    std::string cutInside; /* the entry the archive ends in */
} salvage;

/* The current entry's name (UTF-8, as the header walk made it). */
std::string CurrentName()
{
    return entryState.entryName;
}

} // namespace

void StartSalvage(bool on, bool intact)
{
    salvage = Salvage();
    salvage.on = on;
    salvage.intact = intact;
}

void NoteDamagedHeader()
{
    salvage.damagedHeaderAt = entryState.blockStart;
}

bool SalvageLeavesOut()
{
    if (!salvage.on)
        return false;
    // A block read twice in a row, or one continued from an earlier volume, is not first: it adds
    // to no count and brings no second message.
    bool first = entryState.blockStart != salvage.countedAt && !(entryState.flags & ENTRY_CONTINUED_FROM);
    salvage.countedAt = entryState.blockStart;
    if (first && !IsDirectoryAttribute(entryState.attributes))
        salvage.files++;
    if (entryState.blockStart != salvage.damagedHeaderAt)
        return false;
    if (first) {
        salvage.leftOut++;
        Complain("left out the entry at byte " + std::to_string(entryState.blockStart) +
                 ", whose header is damaged (its name reads \"" + qel::Shown(entryState.entryName) + "\")");
    }
    return true;
}

void NoteSalvagedEntry(int outcome)
{
    if (!salvage.on || IsDirectoryAttribute(entryState.attributes))
        return;
    if (outcome == ENTRY_WRITTEN || outcome == ENTRY_REPLACED) {
        salvage.saved++;
    } else if (outcome >= ENTRY_FAILED) {
        salvage.failed++;
        // A failed outcome is ENTRY_FAILED plus its reason, so this adds 1 for a failed checksum
        // and 0 for another reason.
        salvage.damagedData += outcome == ENTRY_FAILED + FAILURE_CRC;
        if (ArchiveStream && entryState.nextBlockPos > StreamLength(ArchiveStream))
            salvage.cutInside = CurrentName();
    }
}

int EndSalvage(int status)
{
    if (!salvage.on)
        return status;
    // The recorded length counts from the archive's start, hence archiveOffset below: 100000 +
    // 50000 names 150000 bytes, and a file of 149000 is cut. The test adds in 64 bits so that the
    // sum cannot overflow.
    int32_t length = ArchiveStream ? StreamLength(ArchiveStream) : 0;
    /* a record names the whole length, so a cut between entries shows too */
    bool cut = !salvage.cutInside.empty() ||
               (volumeRecord == RECORD_PRESENT && int64_t(archiveOffset) + recordedLength > int64_t(length));
    std::string summary = "salvaged " + Plural(salvage.saved, "file", "files") + " of " +
                          std::to_string(salvage.files);
    if (salvage.failed + salvage.leftOut)
        summary += "; " + Plural(salvage.failed + salvage.leftOut, "was", "were") + " not extracted (named above)";
    Complain(summary);
    if (cut)
        Complain("the archive is cut short: it ends at byte " + std::to_string(length) +
                 (salvage.cutInside.empty() ? "" : ", inside \"" + salvage.cutInside + "\"") +
                 (volumeRecord == RECORD_PRESENT ? " of the " + std::to_string(archiveOffset + recordedLength) +
                                                      " its integrity record names"
                                                 : "") +
                 "; what followed is lost");
    // Damage overrides the status the run came with; a failure that is neither a checksum nor a
    // cut leaves it as it was.
    bool damaged = !salvage.intact || cut || salvage.damagedData || salvage.leftOut || status == EXIT_DAMAGED;
    return damaged ? int(EXIT_DAMAGED) : status;
}
