/*
 * The install script: where it comes from, its one read position, its lines.
 */
#ifndef QEL_SCRIPT_SCRIPT_H
#define QEL_SCRIPT_SCRIPT_H

#include <stdint.h>

enum {
    LINE_CHARACTERS = 255,
    LINE_SIZE = 4 * LINE_CHARACTERS + 4, /* 255 characters of up to four bytes and the NUL */
    LINE_READ = 1,
    LINE_CUT = 2, /* the line was longer and kept its first 255 characters */
};

/* The data resource (type RT_RCDATA) that carries a script; it wins over the
   archive comment. */
#define SCRIPT_RESOURCE_NAME "SCRIPT"

/* Token 0 of the start line, matched without regard to letter case. */
#define START_KEYWORD "Setup"

extern char *InstallScript;   /* read-only text with a NUL appended, or null */
extern uint32_t scriptLength;
extern uint32_t scriptPos;    /* the single read position shared by all readers */

/* The script from the module's resource, else the archive comment; 0 when
   it is damaged (the run must not go on). */
int LoadScript();
void SetScriptText(const char *text, uint32_t length);
void RunScript();

/* LINE_READ and the next line (leading white space removed), or 0 at the
   end. line holds LINE_SIZE bytes; a longer line is cut: LINE_CUT. */
int ReadRawLine(char *line);

/* The same for the next line that is neither blank nor a comment. */
int ReadLine(char *line);

#endif
