/*
 * Loads an installer module and checks the script that would run in it. ReadModule takes the file
 * through ReadWholeFile and reads its resources; CheckInstallerScript then chooses between the
 * module's script and the archive's, and checks the choice against those resources. Findings are
 * printed by PrintDiagnostics as they are, while whatever stops the work is thrown as SourceError
 * with a complete message.
 */
#include "installer_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "integrity/crc.h"
#include "progress.h"
#include "source_tree.h"
#include "tool.h"

namespace qel {

/* More than any module, even one built for debugging, can have. */
constexpr long MaxProgramSize = 64L * 1024 * 1024;

// Expects the size the caller got from stat and refuses a file that no longer has it. With 100
// expected, a file cut to 80 gives a short read, and one grown to 120 is caught by the extra fgetc
// after the 100 bytes.
Bytes ReadWholeFile(const std::string &path, uint64_t expected)
{
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (!in)
        throw SourceError("cannot read \"" + path + "\": " + std::strerror(errno));
    Bytes data(expected);
    size_t got = std::fread(data.data(), 1, data.size(), in);
    bool more = std::fgetc(in) != EOF;
    bool failed = std::ferror(in);
    std::fclose(in);
    if (failed || got != expected || more)
        throw SourceError("cannot read \"" + path + "\": " + (failed ? std::strerror(errno) : "it changed while being read"));
    return data;
}

/*
 * The installer module an installer starts with. The module finds its archive
 * only where it begins within the first 131,068 bytes, so a bigger file cannot
 * carry one (its dialogs can still be read).
 */
Module ReadModule(const std::string &path, bool joined)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        throw SourceError("cannot read the module \"" + path + "\": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throw SourceError("the module \"" + path + "\" is not a file");
    // The size is judged before the file is read, so a huge file is never loaded. Without joined
    // the limit is the looser one, 67,108,864 bytes, which itself still passes.
    if (!joined && info.st_size > MaxProgramSize)
        throw SourceError("\"" + path + "\" is no installer module: it has " + std::to_string(info.st_size) + " bytes");
    if (joined && info.st_size > MaxModuleSize)
        throw SourceError("the module \"" + path + "\" has " + std::to_string(info.st_size) +
                          " bytes; an installer module must have at most " + std::to_string(MaxModuleSize) +
                          " (use an optimised build of qelsfx)");
    Module module{path, ReadWholeFile(path, uint64_t(info.st_size)), {}};
    try {
        module.resources = ReadModuleResources(module.bytes);
    } catch (const ModuleError &e) {
        throw SourceError("\"" + path + "\" is no installer module: " + e.what() +
                          "; give qelsfx (Linux) or qelsfx.exe (Windows)");
    }
    return module;
}

size_t PrintDiagnostics(std::FILE *to, const std::string &source, const std::vector<Diagnostic> &found)
{
    TerminalUse hold;
    size_t errors = 0;
    for (const Diagnostic &d : found) {
        std::string column = d.column ? std::to_string(d.column) + ":" : "";
        std::fprintf(to, "%s:%d:%s %s%s\n", source.c_str(), d.line, column.c_str(), d.error ? "" : "warning: ",
                     d.text.c_str());
        errors += d.error;
    }
    return errors;
}

// A count of zero is left out: 0 errors and 3 warnings name the warnings alone, without the "and".
std::string Tally(size_t errors, size_t warnings)
{
    if (errors == 0 && warnings == 0)
        return "no problems";
    std::string text = errors ? Plural(errors, "error", "errors") : std::string();
    if (warnings)
        text += (errors ? " and " : "") + Plural(warnings, "warning", "warnings");
    return text;
}

// The module's own script wins over the comment, with a warning, since that is the one the
// installer runs. Warnings in the script are printed but do not throw; a single error does.
void CheckInstallerScript(const Module &module, const std::optional<Script> &comment, const std::string &advice,
                          const std::vector<std::string> &archiveNames)
{
    std::optional<Script> script = comment;
    if (module.resources.script) {
        if (comment)
            Complain("warning: the module \"" + module.path + "\" carries a script of its own, which the installer "
                     "runs instead of \"" + comment->source + "\"");
        script = Script{module.path + " (its script resource)", *module.resources.script};
    }
    if (!script)
        throw SourceError("an installer needs a script, and the module \"" + module.path +
                          "\" has none of its own: " + advice);
    std::vector<Diagnostic> found = CheckScript(script->text, module.resources, &archiveNames);
    size_t errors = PrintDiagnostics(stderr, script->source, found);
    if (errors)
        throw SourceError("the script \"" + script->source + "\" has " + Tally(errors, found.size() - errors) +
                          " for the " + module.resources.platform + " module \"" + module.path + "\"");
}

// Returns false and leaves crc untouched when the module has no script resource. A ModuleError
// from reading the resources is not turned into a SourceError here, so the caller has to expect
// it.
bool ScriptResourceCrc(const Bytes &module, uint32_t &crc)
{
    std::optional<std::string> script = ReadModuleResources(module).script;
    if (!script)
        return false;
    InitCrcTable();
    // Starting from all ones and inverting the result is the usual CRC-32 form.
    crc = ~UpdateCrc(0xFFFFFFFFu, script->data(), uint32_t(script->size()));
    return true;
}

} // namespace qel
