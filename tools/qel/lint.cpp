/* qel lint: checks an install script against a module's dialogs. */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "installer_check.h"
#include "module_search.h"
#include "options.h"
#include "source_tree.h"
#include "tool.h"

// This is a printf format whose one %s takes the shared help of --platform; a literal percent sign
// added here must be doubled.
static const char lintHelp[] =
    "usage: qel lint [--platform PLATFORM | --module MODULE] SCRIPT\n"
    "\n"
    "Checks the install script SCRIPT as qel a --sfx does before it builds an\n"
    "installer, and builds nothing: the start line and the main block, every\n"
    "command known, blocks that balance, every dialog the script opens or gives\n"
    "blocks to present in the module with every control its blocks name, an\n"
    "Extract that runs and selects files, every dialog able to close. Each\n"
    "finding names the script's line; errors would refuse the build, warnings\n"
    "would not.\n"
    "\n"
    "%s"
    "  --module MODULE  the installer module whose dialogs count, one of your\n"
    "                   own (or a qelsfx or qelsfx.exe of a build)\n"
    "\n"
    "Exit code 0 when the script has no errors (warnings are printed), 1 when\n"
    "it has.\n";

// Works in two stages. Mistakes in the command line end in the first with a usage message; trouble
// with the module or script ends in the second with a plain complaint. Both return EXIT_REFUSED,
// as a script with errors does.
int RunLint(const Arguments &args)
{
    std::string modulePath, platform;
    std::vector<std::string> operands;
    try {
        std::vector<qel::Option> table = {
            {"module", 'M', "a MODULE", [&](const std::string &path) { modulePath = path; }},
            qel::PlatformOption(platform),
        };
        if (qel::ParseOptions(args, table, operands) == qel::Parsed::HELP) {
            std::printf(lintHelp, qel::platformOptionHelp);
            return 0;
        }
        if (operands.size() != 1)
            throw qel::UsageError(operands.empty() ? "name the SCRIPT to check"
                                                   : "qel lint checks one script (\"" + operands[1] + "\" is more)");
        if (!modulePath.empty() && !platform.empty())
            throw qel::UsageError("give --platform or --module, not both");
        // Stands inside the first try block, so a UsageError from the search is reported like any
        // other usage mistake.
        if (modulePath.empty())
            modulePath = qel::FindModule(platform);
    } catch (const qel::UsageError &e) {
        qel::ComplainOfUsage("lint", e.what());
        return EXIT_REFUSED;
    }
    const std::string &script = operands[0];
    try {
        // Passing false reads the module for its dialogs alone, so it is not refused over whether
        // a joined archive would be found.
        qel::Module module = qel::ReadModule(modulePath, false);
        struct stat info;
        // The size found here is what ReadWholeFile then demands, so a script that changes length
        // in between is refused rather than checked in part.
        if (stat(script.c_str(), &info) != 0)
            throw qel::SourceError("cannot read the script \"" + script + "\": " + std::strerror(errno));
        if (!S_ISREG(info.st_mode))
            throw qel::SourceError("the script \"" + script + "\" is not a file");
        qel::Bytes bytes = qel::ReadWholeFile(script, uint64_t(info.st_size));
        std::vector<qel::Diagnostic> found = qel::CheckScript(std::string(bytes.begin(), bytes.end()), module.resources);
        size_t errors = qel::PrintDiagnostics(stdout, script, found);
        // Diagnostics that are not errors are warnings: five found with two errors are tallied as
        // two errors and three warnings.
        std::printf("%s: %s for the %s module \"%s\"\n", script.c_str(), qel::Tally(errors, found.size() - errors).c_str(),
                    module.resources.platform.c_str(), modulePath.c_str());
        // This is a notice beside the result: SCRIPT has been checked all the same, and the exit
        // code depends on its errors alone.
        if (module.resources.script)
            Complain("warning: the module carries a script of its own, which an installer runs instead of the "
                     "archive comment");
        return errors ? EXIT_REFUSED : 0;
    } catch (const std::runtime_error &e) {
        Complain(e.what());
        return EXIT_REFUSED;
    }
}
