/*
 * How a tool finds the resources of a built Linux program that qel_rcgen
 * gave them to (qel checks an install script against the dialogs of the
 * module it is joined to). The generated file puts a marker right before
 * the program's QelResourceSet, in initialised data; the tables it leads to
 * are the ones the program itself uses, so nothing is stored twice:
 *
 *   RESOURCE_INDEX_MARKER_SIZE bytes   RESOURCE_INDEX_MARKER (the last byte
 *                                      is the version of this layout)
 *   then                               the QelResourceSet (window_system.h)
 *
 * Its pointers are addresses in the program's image, which a reader maps to
 * file offsets through the ELF program headers (the module is linked at a
 * fixed address, so they are in the file as they are in memory). The
 * routines below say where a reader finds each field for pointers of p
 * bytes; the generated file checks them against the structures when it is
 * compiled, so a change of the structures cannot go unnoticed.
 */
#ifndef QEL_PLATFORM_RCGEN_RESOURCE_INDEX_H
#define QEL_PLATFORM_RCGEN_RESOURCE_INDEX_H

enum { RESOURCE_INDEX_MARKER_SIZE = 8 };

/* A byte that starts no text, a name, and the layout's version. */
#define RESOURCE_INDEX_MARKER "\x89QELres\x01"

constexpr int RoundUpTo(int value, int p)
{
    return (value + p - 1) / p * p;
}

/* QelResourceSet: resources, count, next. */
constexpr int SetResourcesAt(int) { return 0; }
constexpr int SetCountAt(int p) { return p; }

/* QelResource: typeName, typeId, name, nameId, data, size. */
constexpr int ResourceSize(int p) { return 6 * p; }
constexpr int ResourceTypeNameAt(int) { return 0; }
constexpr int ResourceTypeIdAt(int p) { return p; }
constexpr int ResourceNameAt(int p) { return 2 * p; }
constexpr int ResourceNameIdAt(int p) { return 3 * p; }
constexpr int ResourceDataAt(int p) { return 4 * p; }
constexpr int ResourceDataSizeAt(int p) { return 5 * p; }

/* QelDialogTemplate: two DWORDs, four shorts, caption, fontFace, four
   ints (the last itemCount), items. */
constexpr int TemplateItemCountAt(int p) { return 28 + 2 * p; }
constexpr int TemplateItemsAt(int p) { return RoundUpTo(32 + 2 * p, p); }

/* QelDialogItem: className, text, id, two DWORDs, four shorts. */
constexpr int ItemSize(int p) { return RoundUpTo(2 * p + 20, p); }
constexpr int ItemIdAt(int p) { return 2 * p; }

#endif
