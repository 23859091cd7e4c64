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

/* The common controls' classes a dialog may hold (the progress bar) exist
   once they are asked for: before the first dialog, so that a run that
   opens none never loads them. */
static void InitControls()
{
    static int ready;
    if (ready)
        return;
    ready = 1;
    INITCOMMONCONTROLSEX controls;
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_PROGRESS_CLASS;
    InitCommonControlsEx(&controls);
}

INT_PTR PlatformDialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC dialogProc, LPARAM param)
{
    InitControls();
    uint32_t size;
    const uint8_t *found = dialogTemplates ? FindPackedDialog(dialogTemplates, dialogTemplatesSize, name, &size) : 0;
    if (found)
        return DialogBoxIndirectParamA(instance, (LPCDLGTEMPLATEA)found, owner, dialogProc, param);
    return DialogBoxParamA(instance, name, owner, dialogProc, param);
}
