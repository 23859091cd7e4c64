/* qel sfx: makes an installer of an existing archive. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume_record.h"
#include "archive_comment.h"
#include "archive_names.h"
#include "extract/release.h"
#include "installer_check.h"
#include "installer_resources.h"
#include "module_search.h"
#include "options.h"
#include "output_files.h"
#include "pack/write_error.h"
#include "run/fatal.h"
#include "run/run_state.h"
#include "source_tree.h"
#include "tool.h"
#include "unpack/packed_stream.h"

static const char sfxHelp[] =
    "usage: qel sfx [--platform PLATFORM | --module MODULE] [OPTIONS] ARCHIVE OUTPUT\n"
    "\n"
    "Writes OUTPUT, an installer: the installer module with ARCHIVE joined to\n"
    "it, executable. The script the installer will run (the archive's\n"
    "comment, or the module's own script resource) is checked first as qel\n"
    "a --sfx checks it, and errors refuse the installer. ARCHIVE may be an\n"
    "installer already: its archive is joined to the new module (a Linux\n"
    "installer made into a Windows one, say). It must be of one volume; a\n"
    "split installer is made with qel a --sfx -v.\n"
    "\n";

// Printed after the platform option's help. INSTALLER_RESOURCE_HELP is joined on by the compiler,
// so it has to stay a string literal.
static const char sfxModuleHelp[] =
    "  --module MODULE  an installer module of your own (or a qelsfx or\n"
    "                   qelsfx.exe of a build)\n"
    "\n" INSTALLER_RESOURCE_HELP;

namespace {

/* The open archive's script, for the check; throws SourceError when its
   comment is damaged. */
std::optional<qel::Script> CommentScript(const std::string &archive)
{
    // Allocated before the comment is read; RunSfx gives the buffers back through ReleaseRun,
    // after success and in its catch alike.
    AllocateUnpackBuffers();
    std::string text;
    CommentState state = ReadArchiveComment(text);
    if (state == CommentState::DAMAGED)
        throw qel::SourceError("the comment of \"" + archive + "\" is damaged: the installer would run no script");
    // No comment is no error here: the installer then runs the module's own script resource, and
    // the check is told so by the empty optional.
    if (state == CommentState::NONE)
        return std::nullopt;
    return qel::Script{archive + " (its comment)", text};
}

/* The archive's integrity record as the new installer needs it: it proves
   the new module's script resource, or none when the module has none. */
qel::Bytes RecordFor(const qel::Module &module)
{
    qel::RecordFields record;
    // The archive's bytes do not change, so its length and checksums carry over from the record
    // read at opening. Only the part about the script resource is worked out anew, from the
    // module's bytes as they stand now, so they must be final by this call.
    record.volumeLength = recordedLength;
    record.crcAfter = recordedCrc;
    record.crcBefore = recordedStartCrc;
    record.coversResource = qel::ScriptResourceCrc(module.bytes, record.resourceCrc);
    return qel::BuildIntegrityRecord(record);
}

/* The module, then the archive from its marker to the end, its integrity
   record made for the module when it is of the form this tool writes. */
void WriteInstaller(const qel::Module &module, const std::string &output)
{
    // The new record is written over the old one in place, which works only when both have the
    // same size. A record of another form is copied as it is.
    bool rewrite = volumeRecord == RECORD_PRESENT && recordCoversStart && recordEnd - recordStart == INTEGRITY_RECORD_SIZE;
    qel::Bytes record = rewrite ? RecordFor(module) : qel::Bytes();
    // The record keeps its distance from the archive's start: with a module of 200000 bytes, an
    // archive at 50000 and its record at 90000, it lands at 240000.
    long recordAt = long(module.bytes.size()) + (recordStart - archiveOffset);
    TemporaryFile file(output);
    if (std::fwrite(module.bytes.data(), 1, module.bytes.size(), file.file) != module.bytes.size())
        throw qel::WriteError("cannot write \"" + output + "\": " + std::strerror(errno));
    // Starting at archiveOffset leaves behind the old module when the archive is itself an
    // installer.
    SeekStream(ArchiveStream, archiveOffset, SEEK_FROM_START);
    std::vector<uint8_t> piece(1 << 16);
    for (int32_t got; (got = ReadBytes(ArchiveStream, piece.data(), int32_t(piece.size()))) > 0;)
        if (std::fwrite(piece.data(), 1, size_t(got), file.file) != size_t(got))
            throw qel::WriteError("cannot write \"" + output + "\": " + std::strerror(errno));
    // The loop ends alike at the end of the file and on a read error; without this test a partly
    // read archive would be committed as a whole installer.
    if (std::ferror(ArchiveStream))
        throw qel::SourceError("cannot read the archive: " + std::string(std::strerror(errno)));
    // Comes after the copy, which has just put the old record at this place.
    if (rewrite && (std::fseek(file.file, recordAt, SEEK_SET) != 0 ||
                    std::fwrite(record.data(), 1, record.size(), file.file) != record.size()))
        throw qel::WriteError("cannot write \"" + output + "\": " + std::strerror(errno));
    file.Close(true);
    // Reached only when each read and write before it succeeded, since a failure throws past it.
    file.Commit();
}

} // namespace

int RunSfx(const Arguments &args)
{
    std::string modulePath, platform;
    bool byPlatform = false; /* the module found by platform: the script may take the smaller one */
    std::vector<std::string> operands;
    qel::InstallerResourceOptions resources;
    // This first block holds what can go wrong with the command line, the search for a module
    // included, so that a UsageError is answered with the usage complaint. Work on the archive
    // starts in the second block.
    try {
        std::vector<qel::Option> table = {
            {"module", 'M', "a MODULE", [&](const std::string &path) { modulePath = path; }},
            qel::PlatformOption(platform),
        };
        for (qel::Option &resource : qel::InstallerResourceOptionTable(resources))
            table.push_back(std::move(resource));
        if (qel::ParseOptions(args, table, operands) == qel::Parsed::HELP) {
            std::fputs(sfxHelp, stdout);
            std::fputs(qel::platformOptionHelp, stdout);
            std::fputs(sfxModuleHelp, stdout);
            return 0;
        }
        if (operands.size() < 2)
            throw qel::UsageError(operands.empty() ? "name the ARCHIVE and the OUTPUT installer"
                                                   : "name the OUTPUT installer after the archive");
        if (operands.size() > 2)
            throw qel::UsageError("qel sfx takes one archive and one output (\"" + operands[2] + "\" is more)");
        if (!modulePath.empty() && !platform.empty())
            throw qel::UsageError("give --platform or --module, not both");
        if (modulePath.empty()) {
            modulePath = qel::FindModule(platform);
            byPlatform = true;
        }
    } catch (const qel::UsageError &e) {
        qel::ComplainOfUsage("sfx", e.what());
        return EXIT_REFUSED;
    }
    const std::string &archive = operands[0], &output = operands[1];
    try {
        // A nonzero result is already an exit status and is passed on unchanged. The main header
        // and the record's fields are used only after this.
        if (int failed = OpenArchive(archive, ArchiveCheck::INTACT))
            return failed;
        if (mainHeader.flags & MAIN_VOLUME)
            throw qel::SourceError("\"" + archive + "\" is the first volume of a split archive; make a split "
                                   "installer with qel a --sfx -v");
        // The check tries the script's Include and Exclude masks on these names.
        std::vector<std::string> names = ArchiveScriptNames();
        std::optional<qel::Script> script = CommentScript(archive);
        // Needs the script's text, so the final choice of module waits until the comment is read.
        // A module named with --module is never exchanged.
        if (byPlatform && script)
            modulePath = qel::ModuleForScript(modulePath, script->text);
        qel::Module module = qel::ReadModule(modulePath, true);
        // Refuses by throwing, before any output is begun.
        qel::CheckInstallerScript(module, script, "give the archive a script with qel a -z SCRIPT", names);
        // Must precede WriteInstaller, which takes the record's position from the module's size
        // and the resource checksum from its bytes.
        qel::ApplyInstallerResources(module.bytes, resources, output,
                                     script ? qel::Bytes(script->text.begin(), script->text.end()) : qel::Bytes());
        WriteInstaller(module, output);
    } catch (const std::runtime_error &e) {
        ReleaseRun(RELEASE_BUFFERS | RELEASE_STREAMS);
        Complain(std::string(e.what()) + "; nothing was written");
        // The catch takes the common base class, so the cast tells a failed write from the other
        // errors, which count as refusals.
        return dynamic_cast<const qel::WriteError *>(&e) ? int(EXIT_WRITE_ERROR) : int(EXIT_REFUSED);
    }
    ReleaseRun(RELEASE_BUFFERS | RELEASE_STREAMS);
    return 0;
}
