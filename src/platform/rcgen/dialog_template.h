/*
 * A dialog as the resource compiler writes it into a program (DLGTEMPLATE
 * and its items, texts in UTF-16), and the packed form of a program's
 * dialogs that the installer module carries (platform/common/packed_dialogs.h).
 */
#ifndef QEL_PLATFORM_RCGEN_DIALOG_TEMPLATE_H
#define QEL_PLATFORM_RCGEN_DIALOG_TEMPLATE_H

#include <string>
#include <vector>

#include "resources.h"

namespace rcgen {

// The template's bytes, as the Windows resource compiler makes them.
std::string TemplateBytes(const Dialog &dialog);

// The dialogs among resources, one after another, as the packed-dialogs
// resource holds them before packing.
std::string DialogTemplates(const std::vector<Resource> &resources);

// The texts of the string tables among resources, as the packed resource
// (and a program's unpacked one) holds them.
std::string TextTable(const std::vector<Resource> &resources);

// The data of the packed-dialogs resource for every dialog among resources.
std::string PackedDialogs(const std::vector<Resource> &resources);

} // namespace rcgen

#endif
