/*
 * The module's longer texts, which it carries packed with its dialogs
 * (platform/common/packed_dialogs.h) rather than as constants: by number,
 * as resources/module_texts.h numbers them.
 */
#ifndef QEL_RUN_MODULE_TEXTS_H
#define QEL_RUN_MODULE_TEXTS_H

#include <stdint.h>

/* The unpacked texts, kept by the caller for the run. */
void UseModuleTexts(const uint8_t *texts, uint32_t size);

/* The text of that number: from the unpacked texts, else from the
   program's unpacked text resource (a test program's); "" when it has none. */
const char *ModuleText(int number);

#endif
