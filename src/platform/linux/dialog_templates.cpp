/*
 * The module's dialogs from its unpacked templates (DLGTEMPLATE, as the
 * Windows resource compiler writes them): each becomes one of the layer's
 * dialog tables, registered as a resource set of its own, so that the
 * dialogs open by name as those the generator compiled in do.
 */
#include <stdlib.h>
#include <string.h>

#include "platform/common/packed_dialogs.h"
#include "platform/linux/codepages.h"
#include "platform/linux/window_system.h"

enum { SET_FONT = 0x40, TEMPLATE_HEADER = 18, ITEM_HEADER = 18 };

/* Reads the templates; with a null place, only counts what they need. */
struct TemplateReader {
    const uint8_t *bytes;
    uint32_t at, end;
    int broken;
    char *text;    /* where texts go, or null */
    size_t textUsed;
};

static uint32_t Word(struct TemplateReader *r)
{
    if (r->at + 2 > r->end) {
        r->broken = 1;
        return 0;
    }
    uint32_t v = (uint32_t)r->bytes[r->at] | (uint32_t)r->bytes[r->at + 1] << 8;
    r->at += 2;
    return v;
}

static uint32_t Dword(struct TemplateReader *r)
{
    uint32_t low = Word(r);
    return low | Word(r) << 16;
}

/* A UTF-16 text, kept in UTF-8, the layer's code page; its place in the texts. */
static const char *Text(struct TemplateReader *r)
{
    size_t start = r->textUsed;
    for (uint32_t c; !r->broken && (c = Word(r)) != 0;) {
        if (c >= 0xD800 && c < 0xDC00) {
            uint32_t low = Word(r);
            c = low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00) : 0xFFFD;
        }
        char bytes[5];
        size_t length = 0;
        PutUtf8(c, bytes, sizeof bytes, &length);
        if (r->text)
            memcpy(r->text + r->textUsed, bytes, length);
        r->textUsed += length;
    }
    if (r->text)
        r->text[r->textUsed] = 0;
    r->textUsed++;
    return r->text ? r->text + start : 0;
}

/* A class or text given by name or by number: numbers of the predefined
   classes become their names; another number (a menu, an icon) is kept
   as nothing. */
static const char *NameOrNumber(struct TemplateReader *r)
{
    static const char *const classes[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
    if (r->at + 2 <= r->end && r->bytes[r->at] == 0xFF && r->bytes[r->at + 1] == 0xFF) {
        r->at += 2;
        uint32_t number = Word(r);
        return number >= 0x80 && number < 0x86 ? classes[number - 0x80] : "";
    }
    return Text(r);
}

/* One template into its table and items (null: only counted). */
static void ReadTemplate(struct TemplateReader *r, struct QelDialogTemplate *t, struct QelDialogItem *items,
                         int *itemCount)
{
    uint32_t style = Dword(r);
    uint32_t exStyle = Dword(r);
    int count = (int)Word(r);
    short box[4];
    for (int i = 0; i < 4; i++)
        box[i] = (short)Word(r);
    NameOrNumber(r); /* menu */
    NameOrNumber(r); /* class */
    const char *caption = Text(r);
    int fontSize = 0;
    const char *face = 0;
    if (style & SET_FONT) {
        fontSize = (int)Word(r);
        face = Text(r);
    }
    *itemCount = count;
    for (int i = 0; i < count && !r->broken; i++) {
        r->at = (r->at + 3) & ~3u;
        struct QelDialogItem item;
        item.style = Dword(r);
        item.exStyle = Dword(r);
        item.x = (short)Word(r);
        item.y = (short)Word(r);
        item.cx = (short)Word(r);
        item.cy = (short)Word(r);
        item.id = (int)(short)Word(r);
        item.className = NameOrNumber(r);
        item.text = NameOrNumber(r);
        r->at += Word(r); /* creation data */
        if (items)
            items[i] = item;
    }
    if (t) {
        t->style = style;
        t->exStyle = exStyle;
        t->x = box[0];
        t->y = box[1];
        t->cx = box[2];
        t->cy = box[3];
        t->caption = caption;
        t->fontFace = face;
        t->fontSize = fontSize;
        t->fontWeight = 400;
        t->fontItalic = 0;
        t->itemCount = count;
        t->items = items;
    }
}

/* Walks every template: counts them, their items and texts, or (with the
   places given) fills them in. 0 when the templates are not whole. */
static int ReadTemplates(const uint8_t *templates, uint32_t size, char *text, struct QelResource *resources,
                         struct QelDialogTemplate *tables, struct QelDialogItem *items, int *dialogs, int *itemsUsed,
                         size_t *textUsed)
{
    struct TemplateReader r = {templates, 0, size, 0, text, 0};
    *dialogs = *itemsUsed = 0;
    while (r.at < size) {
        const char *name = (const char *)templates + r.at;
        const char *nameEnd = (const char *)memchr(name, 0, size - r.at);
        if (!nameEnd)
            return 0;
        r.at = ((uint32_t)(nameEnd - (const char *)templates) + 4) & ~3u;
        uint32_t length = Dword(&r);
        if (r.broken || length > size - r.at)
            return 0;
        r.end = r.at + length;
        int count;
        ReadTemplate(&r, tables ? tables + *dialogs : 0, items ? items + *itemsUsed : 0, &count);
        if (r.broken)
            return 0;
        if (resources) {
            struct QelResource *res = resources + *dialogs;
            int numbered = name[0] == '#';
            res->typeName = 0;
            res->typeId = 5; /* RT_DIALOG */
            res->name = numbered ? 0 : name;
            res->nameId = numbered ? atoi(name + 1) : 0;
            res->data = tables + *dialogs;
            res->size = sizeof *tables;
        }
        ++*dialogs;
        *itemsUsed += count;
        r.at = (r.end + 3) & ~3u;
        r.end = size;
    }
    *textUsed = r.textUsed;
    return 1;
}

void PlatformUseDialogTemplates(const uint8_t *templates, uint32_t size)
{
    int dialogs, items;
    size_t texts;
    if (!ReadTemplates(templates, size, 0, 0, 0, 0, &dialogs, &items, &texts) || !dialogs)
        return;
    size_t bytes = sizeof(struct QelResourceSet) + dialogs * (sizeof(struct QelResource) + sizeof(struct QelDialogTemplate)) +
                   items * sizeof(struct QelDialogItem) + texts;
    char *place = (char *)malloc(bytes);
    if (!place)
        return;
    struct QelResourceSet *set = (struct QelResourceSet *)place;
    struct QelResource *resources = (struct QelResource *)(set + 1);
    struct QelDialogTemplate *tables = (struct QelDialogTemplate *)(resources + dialogs);
    struct QelDialogItem *itemTables = (struct QelDialogItem *)(tables + dialogs);
    char *text = (char *)(itemTables + items);
    ReadTemplates(templates, size, text, resources, tables, itemTables, &dialogs, &items, &texts);
    set->resources = resources;
    set->count = dialogs;
    QelRegisterResources(set);
}

INT_PTR PlatformDialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC dialogProc, LPARAM param)
{
    return DialogBoxParamA(instance, name, owner, dialogProc, param);
}
