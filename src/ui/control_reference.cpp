#include "ui/control_reference.h"

#include "script/tokens.h"

int IsControlReference(const char *token)
{
    return token[0] == '$';
}

/* Assumes a reference (IsControlReference); null when no such control. */
HWND ReferencedWindow(HWND window, const char *reference)
{
    int id = ParseNumber(reference + 1);
    return id == 0 ? window : GetDlgItem(window, id);
}
