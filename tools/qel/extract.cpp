/* qel x and qel t: run the installer's own extraction driver. */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "archive/stream.h"
#include "extract/destination.h"
#include "existing_files.h"
#include "extract/extract.h"
#include "extract/masks.h"
#include "extract/release.h"
#include "extract_progress.h"
#include "host.h"
#include "options.h"
#include "password_input.h"
#include "progress.h"
#include "run/fatal.h"
#include "run/run_state.h"
#include "salvage.h"
#include "tool.h"
#include "unpack/decoder_state.h"
#include "unpack/packed_stream.h"

static const char extractHelp[] =
    "usage: qel x [OPTIONS] ARCHIVE [MASK...]\n"
    "\n"
    "Extracts the entries that match a mask (default: every entry) into the\n"
    "current folder, with their stored dates, times and read-only bits,\n"
    "exactly as the installer does. The masks are those of qel a --exclude:\n"
    "shell patterns (* ? [...], letter case counts) that match a name in\n"
    "every folder without a '/' ('*.gz' takes z.tar.gz anywhere), and the\n"
    "path from the top with one (docs/*.txt; a '\\' as qel l shows names is\n"
    "a '/'); a folder matched brings everything below it (docs). (The\n"
    "installer's Include and Exclude keep the script's own masks, the DOS\n"
    "way: see docs/SCRIPT.md.) A mask that matches no entry is an error.\n"
    "\n"
    "  -o DIR, --output DIR   extract into DIR (created when an entry is\n"
    "                         extracted)\n"
    "  -y, --yes              replace existing files without asking\n"
    "  -n, --no               keep existing files without asking\n"
    "  --salvage              extract what is intact of a damaged or cut\n"
    "                         archive: each entry is checked, those that\n"
    "                         fail are named and left out, and the exit code\n"
    "                         is the damage's (2)\n"
    "  -q, --quiet            no progress line\n"
    "%s"
    "\n"
    "A file that exists where an entry goes is asked about on the terminal\n"
    "(yes, no, all, none); with no terminal and neither -y nor -n it is kept,\n"
    "named in a message, and the exit code is 1.\n"
    "%s";

static const char testHelp[] =
    "usage: qel t [OPTIONS] ARCHIVE\n"
    "\n"
    "Tests ARCHIVE: decodes every entry exactly as the installer does and\n"
    "checks its CRC-32, creating nothing. Exit code 3 reports a CRC error.\n"
    "\n"
    "  -q, --quiet            no progress line\n"
    "%s"
    "%s";

static const char volumesHelp[] =
    "\n"
    "Without a password option, the password is asked for on the terminal at\n"
    "the first encrypted entry (no terminal: the entry is decoded without it\n"
    "and fails its CRC). The volumes of a split archive are followed (ARCHIVE\n"
    "is the first); a missing one is asked for on the terminal (no terminal:\n"
    "exit code 7). On a terminal a line shows the progress.\n";

namespace {

/* The command's help text on the stream. */
void ShowHelp(bool testOnly, std::FILE *to)
{
    // Both help texts hold exactly two %s, filled in this order: the password options, then
    // volumesHelp. Another percent sign in either text has to be doubled.
    std::fprintf(to, testOnly ? testHelp : extractHelp, qel::passwordOptionsHelp, volumesHelp);
}

// What one run is to do, filled by ParseExtract or directly by ExtractEverything. The defaults
// stand for a bare command: an empty destination is the current folder, no masks select every
// entry, and ASK leaves existing files to the terminal.
struct ExtractOptions {
    qel::PasswordSource password;
    std::string archive;
    std::string destination;
    qel::PathMasks masks;
    Existing existing = Existing::ASK;
    bool salvage = false;
};

/* Parses the arguments: RUN, HELP, or throws qel::UsageError. */
qel::Parsed ParseExtract(const Arguments &args, bool testOnly, ExtractOptions &options)
{
    std::vector<qel::Option> table = qel::PasswordOptions(options.password);
    table.push_back({"quiet", 'q', nullptr, [](const std::string &) { QuietProgress(); }});
    // qel t creates nothing, so its table has no options for a destination or existing files;
    // without --salvage there, salvage stays false for a test.
    if (!testOnly) {
        table.push_back({"output", 'o', "a folder", [&](const std::string &dir) { options.destination = dir; }});
        table.push_back({"yes", 'y', nullptr, [&](const std::string &) {
                             // The field still holds ASK until one of the two options is seen, so
                             // -y -n and -n -y both fail here, while -y -y passes.
                             if (options.existing == Existing::KEEP)
                                 throw qel::UsageError("give -y or -n, not both");
                             options.existing = Existing::REPLACE;
                         }});
        table.push_back({"no", 'n', nullptr, [&](const std::string &) {
                             if (options.existing == Existing::REPLACE)
                                 throw qel::UsageError("give -y or -n, not both");
                             options.existing = Existing::KEEP;
                         }});
        table.push_back({"salvage", 0, nullptr, [&](const std::string &) { options.salvage = true; }});
    }
    std::vector<std::string> operands;
    if (qel::ParseOptions(args, table, operands) == qel::Parsed::HELP)
        return qel::Parsed::HELP;
    if (operands.empty())
        throw qel::UsageError("name the ARCHIVE to " + std::string(testOnly ? "test" : "extract"));
    options.archive = operands[0];
    if (testOnly && operands.size() > 1)
        throw qel::UsageError("qel t tests the whole archive and takes no masks (\"" + operands[1] + "\")");
    try {
        /* names are listed as stored, with '\\': a mask copied from qel l works */
        for (size_t i = 1; i < operands.size(); i++) {
            std::string mask = operands[i];
            std::replace(mask.begin(), mask.end(), '\\', '/');
            options.masks.Add(mask);
        }
    } catch (const qel::MaskError &e) {
        // A bad mask becomes a usage error, so RunExtract reports it and ends before the archive
        // is opened.
        throw qel::UsageError(e.what());
    }
    return qel::Parsed::RUN;
}

/* A destination in which no file can be made is said once, as the
   installer's Extract says it, rather than once for every entry. */
bool DestinationWritable(const std::string &destination)
{
    char checked[PATH_SIZE];
    // The check reads the global destinationFolder, so SetDestinationFolder must have filled it
    // first; the parameter serves only the message. Every result but DESTINATION_UNWRITABLE lets
    // the run go on.
    if (CheckDestination(destinationFolder, DESTINATION_WRITABLE, checked) != DESTINATION_UNWRITABLE)
        return true;
    Complain("no file can be made in \"" + (destination.empty() ? std::string(".") : destination) +
             "\": nothing was extracted; choose another folder with -o or give yourself the rights to write in it");
    return false;
}

/* destinationFolder in the installer's form, ending with a backslash;
   the folder is made when the first entry is written, and must be able to
   take files. False after a
   message. */
bool SetDestinationFolder(const std::string &destination)
{
    destinationFolder[0] = 0;
    // Called for an empty destination too: it replaces the folder and clears the error that an
    // earlier run in this process may have left in the host.
    MakeDestinationWhenNeeded(destination);
    if (destination.empty())
        return DestinationWritable(destination);
    char folder[PATH_SIZE];
    // One byte of the buffer is held back for the backslash added below. A folder text of "out"
    // grows from length 3 to 4, and 5 bytes are then copied with the terminator; a text that
    // already ends in a backslash is not given a second one.
    if (!ToModuleForm(destination, folder, sizeof folder - 1)) {
        Complain("cannot use the destination \"" + destination + "\": it is too long");
        return false;
    }
    size_t length = std::strlen(folder);
    if (length > 0 && folder[length - 1] != '\\')
        folder[length++] = '\\';
    folder[length] = 0;
    std::memcpy(destinationFolder, folder, length + 1);
    return DestinationWritable(destination);
}

/* A mask that matched no entry is the command's failure (status 1 unless
   a worse one came). */
int CheckMasksUsed(const qel::PathMasks &masks, int status)
{
    // Each unused mask is named, but only a status of 0 is changed: a CRC error's 3 stays 3.
    for (const std::string &mask : masks.Unused()) {
        Complain("no entry matches \"" + mask + "\"");
        if (status == 0)
            status = EXIT_REFUSED;
    }
    return status;
}

/*
 * Extracts (or tests) what the options name, with the password given
 * (wiped here); the exit code, after the messages of what failed.
 */
int ExtractOrTest(ExtractOptions &options, std::string &password, bool testOnly)
{
    UseToolHost(testOnly);
    SetExistingPolicy(options.existing);
    /* Opening resets the run state, the destination and the password with it. */
    bool intact = false;
    // A failed opening returns its own code before any buffer is allocated. The password is then
    // still in the string, and both callers wipe it after the return.
    if (int failed =
            OpenArchive(options.archive, options.salvage ? ArchiveCheck::SALVAGE : ArchiveCheck::INTACT, &intact))
        return failed;
    if (!testOnly && !SetDestinationFolder(options.destination))
        return EXIT_REFUSED;
    UnpackWindow = (uint8_t *)std::malloc(WINDOW_SIZE);
    decoder.windowUsed = WINDOW_SIZE;
    /* zeroed: a cut first block reads no stale bytes */
    decoder.inputBuffer = (uint8_t *)std::calloc(1, INPUT_BUFFER_SIZE);
    if (!UnpackWindow || !decoder.inputBuffer)
        FatalExit(MESSAGE_OUT_OF_MEMORY, EXIT_OUT_OF_MEMORY);
    // The host keeps only this pointer. SelectEntry matches names against the masks during
    // ExtractFiles, and the masks note which of them matched, which CheckMasksUsed reads
    // afterwards. For a test the set is empty, so it selects every entry.
    SelectByMasks(&options.masks);
    StartSalvage(options.salvage, intact);

    std::memcpy(passwordBuffer, password.c_str(), password.size() + 1);
    qel::WipeString(password);
    // Cleared just before the extraction, so that the value read back below tells of this run's
    // entries.
    exitStatus = 0;
    StartExtractProgress(options.archive);
    ExtractFiles();
    EndExtractProgress();
    // The exit code is settled in stages. A damaged header overrides the core's status, so a CRC
    // error (3) together with one ends as 2; EndSalvage then has its say. Unused masks and files
    // kept unasked come last and only turn a 0 into EXIT_REFUSED.
    int status = exitStatus;
    /* damage ends with 2, whatever else failed with it */
    if (hostReport.damagedHeaders)
        status = EXIT_DAMAGED;
    if (options.salvage)
        status = EndSalvage(status);
    ReleaseRun(RELEASE_BUFFERS | RELEASE_STREAMS);
    // The masks belong to the caller's options, which end with the caller, so the host must not
    // keep the pointer beyond this run.
    SelectByMasks(nullptr);
    if (!testOnly)
        status = CheckMasksUsed(options.masks, status);
    // Counts only files kept because nobody could be asked. Those kept with -n or by an answer are
    // the user's choice and leave the exit code alone.
    if (uint64_t kept = FilesKeptUnasked()) {
        Complain(Plural(kept, "existing file was", "existing files were") + " kept; -y replaces " +
                 (kept == 1 ? "it, -n keeps it" : "them, -n keeps them") + " without a word");
        if (status == 0)
            status = EXIT_REFUSED;
    }
    return status;
}

} // namespace

// Parses, obtains the password, then extracts or tests. A usage error or a failure to obtain the
// password ends with EXIT_REFUSED before the archive is touched, and help ends with 0.
int RunExtract(const Arguments &args, bool testOnly)
{
    const char *command = testOnly ? "t" : "x";
    ExtractOptions options;
    std::string password;
    // Wipes the password on every return from here on, including those that leave ExtractOrTest
    // before its own wipe. It holds a reference, so password must be declared before it.
    struct WipeOnReturn {
        std::string &text;
        ~WipeOnReturn() { qel::WipeString(text); }
    } wipe{password};
    try {
        if (ParseExtract(args, testOnly, options) == qel::Parsed::HELP) {
            ShowHelp(testOnly, stdout);
            return 0;
        }
    } catch (const qel::UsageError &e) {
        qel::ComplainOfUsage(command, e.what());
        return EXIT_REFUSED;
    }
    try {
        password = qel::ObtainPassword(options.password, false);
    } catch (const std::runtime_error &e) {
        Complain(e.what());
        return EXIT_REFUSED;
    }
    int status = ExtractOrTest(options, password, testOnly);
    if (testOnly && status == 0)
        std::printf("%s: every entry is intact\n", options.archive.c_str());
    return status;
}

// The extraction of qel x without a command line: every entry, with existing files replaced so
// that none is asked about. ExtractOrTest wipes the string it is given, hence the copy, which is
// wiped again here because a failed opening or destination returns earlier.
int ExtractEverything(const std::string &archive, const std::string &folder, const std::string &password)
{
    ExtractOptions options;
    options.archive = archive;
    options.destination = folder;
    options.existing = Existing::REPLACE;
    std::string copy = password;
    int status = ExtractOrTest(options, copy, false);
    qel::WipeString(copy);
    return status;
}
