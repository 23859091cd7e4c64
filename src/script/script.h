/*
 * The install script: where it comes from, its one read position, its lines.
 */
#ifndef QEL_SCRIPT_SCRIPT_H
#define QEL_SCRIPT_SCRIPT_H

#include <stdint.h>

enum { LINE_SIZE = 256 }; /* 255 characters and the NUL */

extern char *InstallScript;   /* read-only text with a NUL appended, or null */
extern uint32_t scriptLength;
extern uint32_t scriptPos;    /* the single read position shared by all readers */

void LoadScript();
int LoadScriptResource();
void SetScriptText(const char *text, uint32_t length);
void RunScript();

/* 1 and the next line (leading white space removed), or 0 at the end. */
int ReadRawLine(char *line);

/* 1 and the next line that is neither blank nor a comment, or 0 at the end. */
int ReadLine(char *line);

#endif
