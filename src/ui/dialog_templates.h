/*
 * The module's dialog templates and texts, which it carries packed
 * (platform/common/packed_dialogs.h): unpacked once at start, kept for the
 * run, the templates handed to the platform, which makes the dialogs from
 * them, and the texts to run/module_texts.h.
 */
#ifndef QEL_UI_DIALOG_TEMPLATES_H
#define QEL_UI_DIALOG_TEMPLATES_H

/* Needs the decoder's buffers. 0 when memory is short; 1 otherwise, also
   for a module that carries its templates unpacked (one of an author's own). */
int UnpackDialogTemplates();

#endif
