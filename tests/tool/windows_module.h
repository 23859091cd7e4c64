/*
 * A small Windows program for the script check to read: a PE image whose
 * resource section holds the dialog templates (in either template form)
 * and data resources given, and nothing else a module has.
 */
#ifndef QEL_TESTS_TOOL_WINDOWS_MODULE_H
#define QEL_TESTS_TOOL_WINDOWS_MODULE_H

#include <string>
#include <vector>

struct TestDialog {
    std::string name;     /* "#12" for a numbered one */
    std::vector<int> ids; /* its controls, -1 for one without an identifier */
    bool extended;        /* DLGTEMPLATEEX rather than DLGTEMPLATE */
};

/* A resource of another kind (a manifest, version information), named by
   number. */
struct TestResource {
    unsigned type, name;
    std::string data;
};

/* The image's bytes; script, when not empty, is its SCRIPT data resource.
   The data of the resources lie in the order of their types. */
std::string WindowsModule(const std::vector<TestDialog> &dialogs, const std::string &script,
                          const std::vector<TestResource> &others = {});

#endif
