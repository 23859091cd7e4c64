/*
 * What the installation made, recorded as it goes: the lines of the install
 * record (uninstall/record_format.h) in one growing text, with the lines an
 * earlier installation in the same folder recorded. A later line about the
 * same thing replaces an earlier one but keeps what the earlier one knew of
 * the time before (a file that was there, a registry value's old text).
 */
#ifndef QEL_UNINSTALL_INSTALL_RECORD_H
#define QEL_UNINSTALL_INSTALL_RECORD_H

#include <stddef.h>
#include <stdint.h>

/* Set whenever a line is added or changed. */
extern int recordChanged;

void RecordFolder(const char *path);
void RecordFile(const char *path, uint64_t size, uint32_t crc, int thereBefore);
/* A file the installation is about to write (thereBefore: a file is at
   path now), in the journal only: the record lists it once it is written.
   0 when the journal could not take the line: the file must not be made. */
int JournalFile(const char *path, int thereBefore);
void RecordGroup(const char *name, int made);
void RecordItem(const char *group, const char *name);
void RecordMenu(const char *path);
void RecordLink(const char *path);
void RecordValue(const char *key, const char *text, const char *firstMade, int hadOld, const char *oldText);
void RecordProduct(const char *name, const char *id, const char *version, const char *publisher, const char *root);
void RecordUninstaller(const char *path);

/* Records the folders on the way to path that are not there yet (its last
   part too when lastToo), before they are made. */
void RecordMissingFolders(const char *path, int lastToo);

/* What reading a record file found. */
enum { RECORD_READ = 0, RECORD_NONE = 1, RECORD_DAMAGED = 2 };

/* The whole file at path (a record or a journal) in a new buffer, one
   byte longer; RECORD_NONE when it cannot be opened, RECORD_DAMAGED when
   it cannot be read whole. */
int ReadRecordFile(const char *path, char **text, size_t *length);

/* Reads the record file at path and puts its lines before those recorded
   so far, which win where both have one. */
int MergeRecordFile(const char *path);

/* The lines as they are kept, each ended by '\n': for the journal that
   opens after them, and for the uninstaller's walk, which takes a line out
   by making its first byte '-'. */
char *RecordLines(size_t *length);

/* Writes every line to a new record file at path (a folder of the user's
   choice, rootLength characters, then the file name), which replaces the
   one there only when whole. 1 on success. */
int WriteRecordFile(char *path, int rootLength);

/* The recorded files' sizes together, in KiB (rounded up). */
uint32_t RecordedKibibytes();

/* Walks the lines: *position starts at 0. Copies the next one into line
   (RECORD_LINE_MAX bytes), splits it into fields and returns its kind, or
   -1 after the last; *start is where the line lies, for DropRecord. */
int NextRecord(size_t *position, size_t *start, char *line, char **fields);

/* Takes the line at start out of the record. */
void DropRecord(size_t start);

/* The record of the uninstaller program at path: the program's name with
   ".log" for its suffix (uninstall-ID.exe: uninstall-ID.log). 0 when it
   does not fit. */
int RecordPathOfProgram(char *record, const char *program);

/* Forgets every line (for tests). */
void ResetRecord();

#endif
