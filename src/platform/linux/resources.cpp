/*
 * Resources compiled from the program's .rc files into tables (the build
 * runs our generator on them): dialog templates, data and icons.
 */
#include <stdlib.h>

#include "platform/common/ascii_case.h"
#include "platform/linux/window_system.h"

static struct QelResourceSet *resourceSets;

/* Adds a generated set; called by the generated file's static initialiser. */
int QelRegisterResources(struct QelResourceSet *set)
{
    set->next = resourceSets;
    resourceSets = set;
    return 1;
}

/* Non-zero when a resource's type or name (text or number) matches the key. */
static int KeyMatches(const char *text, int number, LPCSTR key)
{
    if (IS_INTRESOURCE(key))
        return !text && number == LOWORD(key);
    if (key[0] == '#')
        return !text && number == atoi(key + 1);
    return text && CompareNoCase(text, key) == 0;
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
    (void)module;
    if (!name || !type)
        return 0;
    for (struct QelResourceSet *set = resourceSets; set; set = set->next)
        for (int i = 0; i < set->count; i++) {
            const struct QelResource *r = &set->resources[i];
            if (KeyMatches(r->typeName, r->typeId, type) && KeyMatches(r->name, r->nameId, name))
                return (HRSRC)r;
        }
    return 0;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    (void)module;
    return resource ? (HGLOBAL)((const struct QelResource *)resource)->data : 0;
}

LPVOID LockResource(HGLOBAL data)
{
    return data;
}

DWORD SizeofResource(HMODULE module, HRSRC resource)
{
    (void)module;
    return resource ? ((const struct QelResource *)resource)->size : 0;
}

/* The dialog template of that name (text without regard to case, or number). */
const struct QelDialogTemplate *QelFindDialogTemplate(LPCSTR name)
{
    HRSRC r = FindResourceA(0, name, RT_DIALOG);
    return r ? (const struct QelDialogTemplate *)((const struct QelResource *)r)->data : 0;
}
