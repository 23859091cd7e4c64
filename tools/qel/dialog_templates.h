/*
 * Dialog templates as a module carries them: one DLGTEMPLATE or
 * DLGTEMPLATEEX read for its controls, and the module's packed templates
 * (platform/common/packed_dialogs.h) unpacked as the module unpacks them.
 */
#ifndef QEL_TOOLS_DIALOG_TEMPLATES_H
#define QEL_TOOLS_DIALOG_TEMPLATES_H

#include <string>
#include <vector>

#include "module_resources.h"

namespace qel {

/* The identifiers of a template's controls; ModuleError(damage) when the
   template is not whole. */
std::vector<int> TemplateControls(const std::string &bytes, const std::string &damage);

/* The dialogs of a packed-dialogs resource; ModuleError(damage) when it
   does not unpack to templates. */
std::vector<DialogTemplate> PackedDialogTemplates(const std::string &resource, const std::string &damage);

} // namespace qel

#endif
