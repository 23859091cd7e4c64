/*
 * Unpacks the module's dialog resource into one heap block and hands out its two parts, templates
 * and texts. The block is not freed here, because both receivers get pointers into it.
 */
#include "ui/dialog_templates.h"

#include <stdlib.h>
#include <string.h>

#include "platform/common/packed_dialogs.h"
#include "platform/platform.h"
#include "run/module_texts.h"
#include "run/run_state.h"
#include "unpack/packed_stream.h"

int UnpackDialogTemplates()
{
    HRSRC found = FindResourceA(appInstance, PACKED_DIALOGS_NAME, RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(appInstance, found) : 0;
    const uint8_t *data = loaded ? (const uint8_t *)LockResource(loaded) : 0;
    uint32_t size = data ? (uint32_t)SizeofResource(appInstance, found) : 0;
    uint32_t header[2];
    if (size < PACKED_DIALOGS_HEADER)
        return 1;
    memcpy(header, data, sizeof header);
    if (header[0] > PACKED_DIALOGS_MOST)
        return 1;
    // A size of zero still asks for one byte, since malloc(0) may return null and would pass for
    // short memory.
    uint8_t *kept = (uint8_t *)malloc(header[0] ? header[0] : 1);
    if (!kept)
        return 0;
    const uint8_t *unpacked = UnpackMemory(data + PACKED_DIALOGS_HEADER, size - PACKED_DIALOGS_HEADER, header[0], header[1]);
    uint32_t templates;
    if (unpacked && header[0] >= 4) {
        memcpy(kept, unpacked, header[0]);
        memcpy(&templates, kept, 4);
        // This bound keeps the size of the texts from wrapping: of 100 bytes, 60 of templates
        // leave 36 of texts.
        if (templates <= header[0] - 4) {
            PlatformUseDialogTemplates(kept + 4, templates);
            UseModuleTexts(kept + 4 + templates, header[0] - 4 - templates);
        }
    }
    return 1;
}
