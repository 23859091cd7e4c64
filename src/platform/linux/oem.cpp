/* OemToCharA and CharToOemA: code page 437 to 1252 and back. */
#include "platform/platform.h"

#include "platform/linux/codepages.h"

/*
 * The system's best-fit character for an OEM character that 1252 lacks:
 * box drawing becomes + - and the broken bar, shades and blocks the broken
 * bar, the underscore or the macron, Greek letters and symbols a look-alike.
 */
static char BestFit(unsigned char oem)
{
    /* 0xB0 to 0xDF; v stands for the broken bar (0xA6), ^ for the macron (0xAF) */
    static const char boxes[] = "vvvvvvv++vv+++++"
                                "+--+-+vv++--v-+-"
                                "---++++++++v_vv^";
    if (oem >= 0xB0 && oem <= 0xDF) {
        char c = boxes[oem - 0xB0];
        return c == 'v' ? '\xA6' : c == '^' ? '\xAF' : c;
    }
    switch (oem) {
    case 0x9E: return 'P';    /* peseta */
    case 0xA9: return '\xAC'; /* reversed not sign: not sign */
    case 0xE0: return 'a';
    case 0xE2: return 'G';
    case 0xE3: return 'p';
    case 0xE4: return 'S';
    case 0xE5: return 's';
    case 0xE7: return 't';
    case 0xE8: return 'F';
    case 0xE9: return 'T';
    case 0xEA: return 'O';
    case 0xEB: return 'd';
    case 0xEC: return '8';    /* infinity */
    case 0xED: return 'f';
    case 0xEE: return 'e';
    case 0xEF: return 'n';    /* intersection */
    case 0xF0:                /* identical to */
    case 0xF2:                /* greater than or equal */
    case 0xF3: return '=';    /* less than or equal */
    case 0xF4: return '(';    /* upper half of an integral */
    case 0xF5: return ')';    /* lower half */
    case 0xF7: return '\x98'; /* almost equal: small tilde */
    case 0xF9: return '\xB7'; /* bullet operator: middle dot */
    case 0xFB: return 'v';    /* square root */
    case 0xFC: return 'n';    /* superscript n */
    case 0xFE: return '\xA6'; /* black square */
    default: return '?';
    }
}

BOOL OemToCharA(LPCSTR source, LPSTR destination)
{
    if (!source || !destination)
        return FALSE;
    for (;; source++, destination++) {
        unsigned char c = (unsigned char)*source;
        uint32_t u = Cp437ToUnicode(c);
        int a = UnicodeToCp1252(u);
        *destination = a >= 0 ? (char)a : BestFit(c);
        if (c == 0)
            break;
    }
    return TRUE;
}

BOOL CharToOemA(LPCSTR source, LPSTR destination)
{
    if (!source || !destination)
        return FALSE;
    for (;; source++, destination++) {
        unsigned char c = (unsigned char)*source;
        int o = UnicodeToCp437(Cp1252ToUnicode(c));
        *destination = o >= 0 ? (char)o : '?';
        if (c == 0)
            break;
    }
    return TRUE;
}
