/*
 * What qel a writes into a Windows installer's resources: the execution
 * level of its manifest (the rights Windows asks for when it starts) and
 * its version information (product, version, company), from options or a
 * file. A Linux module has no such resources: the options are accepted
 * there and change nothing.
 */
#ifndef QEL_TOOLS_INSTALLER_RESOURCES_H
#define QEL_TOOLS_INSTALLER_RESOURCES_H

#include <string>
#include <vector>

#include "options.h"
#include "pack/archive_format.h"

namespace qel {

struct InstallerResourceOptions {
    std::string elevation;   /* asInvoker, highestAvailable, requireAdministrator; empty: from the script */
    std::string versionFile; /* --version-info FILE */
    std::string productName, productVersion, company, description, copyright;
    bool given = false;      /* any of the options was given */
};

/* The lines of qel a --help for these options. */
#define INSTALLER_RESOURCE_HELP \
    "Windows installers only (a Linux module takes these and ignores them):\n" \
    "  --elevation=LEVEL  the rights Windows asks for when the installer starts:\n" \
    "            asInvoker, highestAvailable or requireAdministrator (default:\n" \
    "            requireAdministrator when the script names the program-files\n" \
    "            folder, %%P or %ProgramFiles%, else asInvoker)\n" \
    "  --product-name TEXT, --product-version VERSION, --company TEXT\n" \
    "            the installer's version information (defaults: ARCHIVE's\n" \
    "            name without its extension, 1.0, none); VERSION begins with\n" \
    "            up to four numbers, such as 2.1.3\n" \
    "  --version-info FILE  the same from FILE's Key=Value lines (ProductName,\n" \
    "            ProductVersion, CompanyName, FileDescription, LegalCopyright;\n" \
    "            # begins a comment); the options above take precedence\n"

/* The options --elevation LEVEL, --version-info FILE, --product-name TEXT,
   --product-version VERSION and --company TEXT, filling options. */
std::vector<Option> InstallerResourceOptionTable(InstallerResourceOptions &options);

/*
 * Gives a Windows module the manifest's execution level and the version
 * information: the options, else the version file's lines, else defaults
 * (the product is the installer's file name without its extension,
 * version 1.0; requireAdministrator when the script names the
 * program-files folder, %%P or %ProgramFiles%, else asInvoker). installer
 * is the path of the installer being made. A Linux module is left as it
 * is, with a note on stderr when options were given. Throws SourceError
 * when a text or the module cannot be used.
 */
void ApplyInstallerResources(Bytes &module, const InstallerResourceOptions &options, const std::string &installer,
                             const Bytes &script);

} // namespace qel

#endif
