/* qel x and qel t: run the installer's own extraction driver. */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "archive/stream.h"
#include "extract/extract.h"
#include "extract/fatal.h"
#include "extract/masks.h"
#include "extract/run_state.h"
#include "extract_progress.h"
#include "host.h"
#include "password_input.h"
#include "tool.h"
#include "unpack/packed_stream.h"

static const char extractHelp[] =
    "usage: qel x [-o DEST] [PASSWORD] ARCHIVE [MASK...]\n"
    "\n"
    "Extracts the entries that match a mask (default *.*) into DEST (default:\n"
    "the current folder), with their stored dates, times and read-only bits,\n"
    "exactly as the installer does. Masks work as in the installer: '*' stops\n"
    "at a dot, '?' is one character, a mask with a wildcard applies to its\n"
    "folder and every folder below it (docs/*.* for everything in docs; '/'\n"
    "may stand for the archive's '\\').\n"
    "%s";

static const char testHelp[] =
    "usage: qel t [PASSWORD] ARCHIVE\n"
    "\n"
    "Tests ARCHIVE: decodes every entry exactly as the installer does and\n"
    "checks its CRC-32, creating nothing. Exit code 3 reports a CRC error.\n"
    "%s";

static const char passwordAndVolumesHelp[] =
    "\n"
    "PASSWORD deciphers encrypted entries, given one of three ways:\n"
    "  -p                   ask on the terminal, without echo\n"
    "  --password-file FILE the first line of FILE\n"
    "  -pPASSWORD           on the command line (other users can see it)\n"
    "Without one, the password is asked for on the terminal at the first\n"
    "encrypted entry (no terminal: the entry is decoded without it and fails\n"
    "its CRC). The volumes of a split archive are followed (ARCHIVE is the\n"
    "first); a missing one is asked for on the terminal (no terminal: exit\n"
    "code 7).\n";

namespace {

/* The command's help text on the stream. */
void ShowHelp(bool testOnly, std::FILE *to)
{
    std::fprintf(to, testOnly ? testHelp : extractHelp, passwordAndVolumesHelp);
}

struct ExtractOptions {
    qel::PasswordSource password;
    std::string archive;
    std::string destination;
    std::vector<std::string> masks;
};

/* Parses the arguments; false (after a message) when they are wrong. */
bool ParseExtract(const Arguments &args, bool testOnly, ExtractOptions &options)
{
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string &a = args[i];
        if (optionsEnd || a.size() < 2 || a[0] != '-') {
            (options.archive.empty() ? options.archive : options.masks.emplace_back()) = a;
        } else if (a == "--") {
            optionsEnd = true;
        } else if (qel::ParsePasswordOption(a, i + 1 < args.size() ? &args[i + 1] : nullptr, i, options.password)) {
            /* taken */
        } else if (a == "-o" && !testOnly && i + 1 < args.size()) {
            options.destination = args[++i];
        } else {
            Complain("unknown or incomplete option \"" + a + "\" (see qel " + (testOnly ? "t" : "x") + " --help)");
            return false;
        }
    }
    if (options.archive.empty() || (testOnly && !options.masks.empty())) {
        ShowHelp(testOnly, stderr);
        return false;
    }
    if (options.masks.empty())
        options.masks.push_back("*.*");
    return true;
}

/* destinationFolder in the installer's form, ending with a backslash;
   the folder is created first. False after a message. */
bool SetDestinationFolder(const std::string &destination)
{
    destinationFolder[0] = 0;
    if (destination.empty())
        return true;
    std::error_code failed;
    std::filesystem::create_directories(destination, failed);
    if (failed) {
        Complain("cannot create \"" + destination + "\": " + failed.message());
        return false;
    }
    char folder[PATH_SIZE];
    if (!ToModuleForm(destination, folder, sizeof folder - 1)) {
        Complain("cannot use the destination \"" + destination +
                 "\": too long, or characters outside code page 1252");
        return false;
    }
    size_t length = std::strlen(folder);
    if (length > 0 && folder[length - 1] != '\\')
        folder[length++] = '\\';
    folder[length] = 0;
    std::memcpy(destinationFolder, folder, length + 1);
    return true;
}

/* Adds the masks in the installer's form; false after a message. */
bool SetMasks(const std::vector<std::string> &masks)
{
    for (const std::string &mask : masks) {
        char text[PATH_SIZE];
        if (!ToModuleForm(mask, text, sizeof text)) {
            Complain("cannot use the mask \"" + mask + "\": too long, or characters outside code page 1252");
            return false;
        }
        AddIncludeMask(text);
    }
    return true;
}

} // namespace

int RunExtract(const Arguments &args, bool testOnly)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        ShowHelp(testOnly, stdout);
        return 0;
    }
    ExtractOptions options;
    std::string password;
    struct WipeOnReturn {
        std::string &text;
        ~WipeOnReturn() { qel::WipeString(text); }
    } wipe{password};
    try {
        if (!ParseExtract(args, testOnly, options))
            return EXIT_REFUSED;
        password = qel::ObtainPassword(options.password, false);
    } catch (const std::runtime_error &e) {
        Complain(e.what());
        return EXIT_REFUSED;
    }
    UseToolHost(testOnly);
    /* Opening resets the run state, the destination and the password with it. */
    if (int failed = OpenArchive(options.archive, true))
        return failed;
    if (!testOnly && !SetDestinationFolder(options.destination))
        return EXIT_REFUSED;
    UnpackWindow = (uint8_t *)std::malloc(WINDOW_SIZE);
    windowUsed = WINDOW_SIZE;
    inputBuffer = (uint8_t *)std::calloc(1, INPUT_BUFFER_SIZE); /* zeroed: a cut first block reads no stale bytes */
    if (!UnpackWindow || !inputBuffer)
        FatalExit(MESSAGE_OUT_OF_MEMORY, EXIT_OUT_OF_MEMORY);
    if (!SetMasks(options.masks))
        return EXIT_REFUSED;

    std::memcpy(passwordBuffer, password.c_str(), password.size() + 1);
    qel::WipeString(password);
    exitStatus = 0;
    if (!testOnly)
        StartExtractProgress();
    ExtractFiles();
    EndExtractProgress();
    int status = exitStatus;
    if (status == 0 && hostReport.damagedHeaders)
        status = EXIT_DAMAGED;
    ReleaseRun(RELEASE_BUFFERS | RELEASE_STREAMS);
    if (testOnly && status == 0)
        std::printf("%s: every entry is intact\n", options.archive.c_str());
    return status;
}
