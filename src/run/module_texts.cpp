/*
 * Looks up texts by number in one packed block, which UseModuleTexts hands over or ModuleText
 * loads from the program's resource when none is set. Only the pointer is kept, so the block must
 * outlive the lookups.
 */
#include "run/module_texts.h"

#include "platform/common/packed_dialogs.h"
#include "platform/platform.h"
#include "run/run_state.h"

static const uint8_t *moduleTexts;
static uint32_t moduleTextsSize;

void UseModuleTexts(const uint8_t *texts, uint32_t size)
{
    moduleTexts = texts;
    moduleTextsSize = size;
}

const char *ModuleText(int number)
{
    if (!moduleTexts) {
        HRSRC found = FindResourceA(appInstance, PACKED_TEXTS_NAME, RT_RCDATA);
        HGLOBAL loaded = found ? LoadResource(appInstance, found) : 0;
        if (loaded)
            UseModuleTexts((const uint8_t *)LockResource(loaded), (uint32_t)SizeofResource(appInstance, found));
    }
    const char *text = moduleTexts ? FindPackedText(moduleTexts, moduleTextsSize, number) : 0;
    return text ? text : "";
}
