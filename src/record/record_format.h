/*
 * The install record (uninstall.log in the installed folder): what an
 * installation made, so that its uninstaller can take it away again and
 * support staff can read it. Text lines of tab-separated fields:
 *
 *   qel install record 1
 *   product      name  id  version  publisher  root of the registration
 *   uninstaller  path
 *   folder       path                        a folder the installation made
 *   file         path  size  CRC-32  there before (0, 1)
 *   group        name  made (0, 1)           a program group
 *   item         group  name                 an item the installation added
 *   menu         path                        a program-menu folder the installation made
 *   link         path                        a shortcut file the installation made
 *   value        key  text set  first key made (or empty)
 *                had one before (0 no, 1 yes, 2 one it cannot restore)  old text
 *   end          CRC-32 of every byte before this line
 *
 * Paths are the module's (backslashes, code page 1252); keys are below
 * HKEY_CLASSES_ROOT; numbers are decimal, CRCs eight hex digits. In every
 * field '%', the tab and the control characters are written as '%' and
 * two hex digits. A record whose end line is missing or does not match is
 * damaged and is not acted on.
 */
#ifndef QEL_UNINSTALL_RECORD_FORMAT_H
#define QEL_UNINSTALL_RECORD_FORMAT_H

#include <stddef.h>
#include <stdint.h>

#define RECORD_FILE_NAME "uninstall.log"
#define RECORD_HEADER "qel install record 1\n"

enum RecordKind {
    RECORD_PRODUCT,
    RECORD_UNINSTALLER,
    RECORD_FOLDER,
    RECORD_FILE,
    RECORD_GROUP,
    RECORD_ITEM,
    RECORD_VALUE,
    RECORD_MENU,
    RECORD_LINK,
    RECORD_KINDS,
};

/*
 * The shape of each kind of line, the word counted as field 0: how many
 * fields it has, how many name what it is about (a later line with the
 * same ones is about the same thing), and how many tell its state now. A
 * later line takes the state fields from itself and the rest (what was
 * there before the first installation) from the line it replaces.
 */
struct RecordShape {
    const char *word;
    uint8_t fields;
    uint8_t keyFields;
    uint8_t stateFields;
};

extern const RecordShape recordShapes[RECORD_KINDS];

enum { RECORD_FIELDS_MAX = 6, RECORD_LINE_MAX = 4096 };

/* Escapes text into out (size bytes). Returns its length, or -1 when it does not fit. */
int EscapeRecordField(const char *text, char *out, size_t size);

/* Splits a line (without its line end) in place into its fields, their
   escapes undone. Returns its kind, or -1 when it is no record line. */
int ParseRecordLine(char *line, char **fields);

/* The kind of a line from its first word (up to a tab), or -1. */
int RecordKindOf(const char *line, size_t length);

/*
 * Checks a whole record: its header, the shape of every line, and its end
 * line's CRC. Returns 1 and sets *bodyStart and *bodyEnd to the lines
 * between header and end line; 0 when it is damaged.
 */
int CheckRecordText(const char *text, size_t length, size_t *bodyStart, size_t *bodyEnd);

/* Writes n as eight hex digits and a NUL (9 bytes). */
void FormatRecordHex(char *out, uint32_t n);

/* Reads eight hex digits or a decimal number; 0 when the text is not one. */
int ParseRecordHex(const char *text, uint32_t *value);
int ParseRecordNumber(const char *text, uint64_t *value);


#endif
