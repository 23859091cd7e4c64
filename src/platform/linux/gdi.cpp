/*
 * Graphic objects as handles: solid brushes and fonts keep what they were
 * made with, so that the renderer and the driver can show and report it.
 */
#include <stdint.h>
#include <string.h>

#include "platform/linux/window_system.h"

enum { DIALOG_FONTS = 32 };

static struct QelGdiObject objects[GDI_SLOTS];
static const struct QelDialogTemplate *fontTemplates[DIALOG_FONTS];
static HFONT templateFonts[DIALOG_FONTS];

/* The object behind a handle; null for stock values and stale handles. */
struct QelGdiObject *QelGdiOf(HGDIOBJ object)
{
    uintptr_t p = (uintptr_t)object, base = (uintptr_t)objects;
    if (p < base || p >= base + sizeof objects || (p - base) % sizeof(struct QelGdiObject))
        return 0;
    struct QelGdiObject *o = (struct QelGdiObject *)object;
    return o->kind != GDI_FREE ? o : 0;
}

static struct QelGdiObject *NewObject(int kind)
{
    for (int i = 0; i < GDI_SLOTS; i++)
        if (objects[i].kind == GDI_FREE) {
            memset(&objects[i], 0, sizeof objects[i]);
            objects[i].kind = kind;
            return &objects[i];
        }
    return 0;
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    struct QelGdiObject *o = NewObject(GDI_BRUSH);
    if (!o)
        return 0;
    o->colour = colour & 0xFFFFFF;
    return (HBRUSH)o;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName)
{
    (void)width, (void)escapement, (void)orientation, (void)underline, (void)strikeOut, (void)charSet;
    (void)outPrecision, (void)clipPrecision, (void)quality;
    struct QelGdiObject *o = NewObject(GDI_FONT);
    if (!o)
        return 0;
    o->height = height;
    o->weight = weight ? weight : FW_NORMAL;
    o->italic = italic != 0;
    o->pitch = (int)(pitchAndFamily & 3);
    QelCopyText(o->face, FACE_SIZE, faceName);
    return (HFONT)o;
}

/* The font of a dialog template, made once per template; null without FONT. */
HFONT QelDialogFont(const struct QelDialogTemplate *dialog)
{
    if (!dialog->fontFace)
        return 0;
    int i = 0;
    for (; i < DIALOG_FONTS && fontTemplates[i]; i++)
        if (fontTemplates[i] == dialog && QelGdiOf(templateFonts[i]))
            return templateFonts[i];
    HFONT font = CreateFontA(-dialog->fontSize, 0, 0, 0, dialog->fontWeight, (DWORD)dialog->fontItalic, 0, 0, 0,
                             0, 0, 0, 0, dialog->fontFace);
    if (i < DIALOG_FONTS) {
        fontTemplates[i] = dialog;
        templateFonts[i] = font;
    }
    return font;
}

BOOL DeleteObject(HGDIOBJ object)
{
    struct QelGdiObject *o = QelGdiOf(object);
    if (!o)
        return FALSE;
    o->kind = GDI_FREE;
    return TRUE;
}

COLORREF SetTextColor(HDC context, COLORREF colour)
{
    if (!context)
        return 0xFFFFFFFFu;
    COLORREF old = context->textColour;
    context->textColour = colour;
    return old;
}

COLORREF SetBkColor(HDC context, COLORREF colour)
{
    if (!context)
        return 0xFFFFFFFFu;
    COLORREF old = context->backColour;
    context->backColour = colour;
    return old;
}

/* The terminal has no pixels: a point is one logical unit, as at 72 dots
   an inch, so a font's size in points is its height. */
HDC GetDC(HWND)
{
    static struct QelDeviceContext screen = {0x000000, 0xFFFFFF};
    return &screen;
}

int ReleaseDC(HWND, HDC)
{
    return 1;
}

int GetDeviceCaps(HDC, int index)
{
    return index == LOGPIXELSY ? 72 : 0;
}

/* The classic grey scheme; COLOR_MENU is the light grey faded texts start from. */
DWORD GetSysColor(int index)
{
    switch (index) {
    case COLOR_MENU:
    case COLOR_BTNFACE:
        return 0xC0C0C0;
    case COLOR_WINDOW:
    case COLOR_HIGHLIGHTTEXT:
        return 0xFFFFFF;
    case COLOR_HIGHLIGHT:
    case COLOR_ACTIVECAPTION:
        return 0x800000;
    case COLOR_INACTIVECAPTION:
        return 0x808080;
    case COLOR_BACKGROUND:
        return 0x808000;
    case COLOR_GRAYTEXT:
        return 0x808080;
    default:
        return 0;
    }
}

/* Frees every object (tests only). */
void QelResetGdi(void)
{
    memset(objects, 0, sizeof objects);
    memset(fontTemplates, 0, sizeof fontTemplates);
}
