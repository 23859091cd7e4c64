#include <stdlib.h>
#include <string.h>

#include "ui/dialogs.h"

/* A heap copy of name with the kind byte after its NUL; null when memory is short. */
char *CopyDialogName(const char *name, int kind)
{
    size_t length = strlen(name);
    char *copy = (char *)malloc(length + 2);
    if (!copy)
        return 0;
    memcpy(copy, name, length + 1);
    copy[length + 1] = (char)kind;
    return copy;
}

/* The kind byte that CopyDialogName stored after the name. */
int DialogNameKind(const char *copy)
{
    return copy[strlen(copy) + 1];
}

/* The name copy attached to the dialog as its user data, or null. */
char *AttachedDialogName(HWND dialog)
{
    if (!dialog)
        return 0;
    return (char *)GetWindowLongPtrA(dialog, GWLP_USERDATA);
}

/* Frees the attached name and clears the attachment; nothing when none. */
void ReleaseDialogName(HWND dialog)
{
    char *name = AttachedDialogName(dialog);
    if (!name)
        return;
    SetWindowLongPtrA(dialog, GWLP_USERDATA, 0);
    free(name);
}
