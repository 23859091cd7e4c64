/* OemToCharA and CharToOemA: code page 437 to 1252 and back. */
#include "platform/platform.h"

#include "platform/linux/codepages.h"

/* Characters of 437 that 1252 lacks are shown by a look-alike, as the
   system's best-fit tables do: box drawing becomes + - | =, shades #. */
static char BestFit(uint32_t u)
{
    if (u == 0x2500 || u == 0x2550)
        return u == 0x2500 ? '-' : '=';
    if (u == 0x2502 || u == 0x2551)
        return '|';
    if (u >= 0x2500 && u <= 0x257F)
        return '+';
    if (u >= 0x2580 && u <= 0x25A0)
        return '#';
    switch (u) {
    case 0x03B1: return 'a';
    case 0x0393: return 'G';
    case 0x03C0: return 'p';
    case 0x03A3: return 'S';
    case 0x03C3: return 's';
    case 0x03C4: return 't';
    case 0x03A6: return 'F';
    case 0x0398: return 'T';
    case 0x03A9: return 'O';
    case 0x03B4: return 'd';
    case 0x221E: return '8';
    case 0x03C6: return 'f';
    case 0x03B5: return 'e';
    case 0x2229: return 'n';
    case 0x2261: return '=';
    case 0x2265: return '>';
    case 0x2264: return '<';
    case 0x2248: return '~';
    case 0x221A: return 'v';
    case 0x207F: return 'n';
    case 0x20A7: return 'P';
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
        *destination = a >= 0 ? (char)a : BestFit(u);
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
