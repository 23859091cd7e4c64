/*
 * The module's dialogs from its unpacked templates: the system makes them
 * from memory as it would from the resource.
 */
#include "platform/common/packed_dialogs.h"
#include "platform/platform.h"

static const uint8_t *dialogTemplates;
static uint32_t dialogTemplatesSize;

void PlatformUseDialogTemplates(const uint8_t *templates, uint32_t size)
{
    dialogTemplates = templates;
    dialogTemplatesSize = size;
}

INT_PTR PlatformDialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC dialogProc, LPARAM param)
{
    uint32_t size;
    const uint8_t *found = dialogTemplates ? FindPackedDialog(dialogTemplates, dialogTemplatesSize, name, &size) : 0;
    if (found)
        return DialogBoxIndirectParamA(instance, (LPCDLGTEMPLATEA)found, owner, dialogProc, param);
    return DialogBoxParamA(instance, name, owner, dialogProc, param);
}
