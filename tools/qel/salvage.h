/*
 * qel x --salvage: what is intact of a damaged or cut archive. The walk
 * goes on past the damage as far as the blocks lead; every entry is
 * checked as always, and one whose header fails its check is not
 * extracted at all (its name cannot be trusted). At the end the tool says
 * how much was saved and where the archive is cut, and the run ends with
 * the damage's status.
 */
#ifndef QEL_TOOLS_SALVAGE_H
#define QEL_TOOLS_SALVAGE_H

/* A new extraction; on says whether it salvages, intact whether the
   archive's integrity record held when it was opened. */
void StartSalvage(bool on, bool intact);

/* The header just read failed its check (the host's HeaderError). */
void NoteDamagedHeader();

/* Whether the entry just read is to be left out; counts it. */
bool SalvageLeavesOut();

/* What became of the current entry (the core's entryDone outcome). */
void NoteSalvagedEntry(int outcome);

/* The summary; the run's status: the damage's (2) when there was any. */
int EndSalvage(int status);

#endif
