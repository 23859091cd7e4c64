#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume_record.h"
#include "archive_comment.h"
#include "host.h"
#include "module_resources.h"
#include "extract/release.h"
#include "integrity/crc.h"
#include "pack/entry_names.h"
#include "platform/linux/codepages.h"
#include "platform/linux/host_path.h"
#include "platform/platform.h"
#include "progress.h"
#include "run/fatal.h"
#include "run/run_state.h"
#include "tool.h"
#include "unpack/decoder_state.h"
#include "unpack/packed_stream.h"

/* A message may quote names from anywhere: each of its lines is written
   with its control characters shown, so none can send the terminal a
   sequence. */
void Complain(const std::string &text)
{
    TerminalUse hold;
    std::string shown;
    for (size_t at = 0; at <= text.size();) {
        size_t end = std::min(text.find('\n', at), text.size());
        shown += qel::Shown(text.substr(at, end - at)) + (end < text.size() ? "\n" : "");
        at = end + 1;
    }
    std::fprintf(stderr, "qel: %s\n", shown.c_str());
}

std::string Plural(uint64_t count, const std::string &one, const std::string &many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool ToModuleForm(const std::string &hostPath, char *out, size_t size)
{
    return ToModulePath(hostPath.c_str(), out, size);
}

/* The next volume's name is made from the whole path, as the installer does
   from its own full path. A dot in a relative folder part ("../setup",
   "out.d/setup") would decide it where the name has none, so such a folder
   is given as the absolute path it stands for: the names then follow the
   name's own rule, as qel a -v wrote them, unless that path has a dot too
   (which qel a -v warns of, since the installer would miss them as well). */
static std::string VolumeRulePath(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || path.find('.', slash) != std::string::npos ||
        path.find('.') > slash)
        return path;
    char *folder = realpath(slash == 0 ? "/" : path.substr(0, slash).c_str(), nullptr);
    if (!folder)
        return path;
    std::string absolute = folder;
    std::free(folder);
    if (absolute.back() != '/')
        absolute += '/';
    return absolute + path.substr(slash + 1);
}

void AllocateUnpackBuffers()
{
    UnpackWindow = (uint8_t *)std::malloc(WINDOW_SIZE);
    decoder.windowUsed = WINDOW_SIZE;
    decoder.inputBuffer = (uint8_t *)std::calloc(1, INPUT_BUFFER_SIZE);
    if (!UnpackWindow || !decoder.inputBuffer)
        throw std::bad_alloc();
}

ArchiveOpening TryOpenArchive(const std::string &path)
{
    InitCrcTable();
    ResetCoreState();
    if (!ToModuleForm(VolumeRulePath(path), modulePath, sizeof modulePath))
        return ArchiveOpening::BAD_PATH;
    ArchiveStream = PlatformOpenFile(modulePath, "rb");
    if (!ArchiveStream)
        return ArchiveOpening::CANNOT_OPEN;
    /* An archive of small entries asks for a few KiB at a time: one read
       of 256 KiB serves many of them. */
    static char streamBuffer[1 << 18];
    std::setvbuf(ArchiveStream, streamBuffer, _IOFBF, sizeof streamBuffer);
    if (!LocateArchive()) {
        CloseStream(ArchiveStream);
        ArchiveStream = 0;
        return ArchiveOpening::NO_ARCHIVE;
    }
    return VolumeIntact() ? ArchiveOpening::OPEN : ArchiveOpening::DAMAGED;
}

/* The module of an installer: the bytes before its archive. */
static std::vector<uint8_t> ModuleBytes()
{
    std::vector<uint8_t> bytes(static_cast<size_t>(archiveOffset));
    SeekStream(ArchiveStream, 0, SEEK_FROM_START);
    if (ReadBytes(ArchiveStream, bytes.data(), archiveOffset) != archiveOffset)
        bytes.clear();
    return bytes;
}

/* Why the script an installer of the open archive would run is damaged,
   or empty when it is not: its comment, read as the installer reads it,
   and the module's script resource where the integrity record proves one
   and a module is there. The stream's position is kept. */
static std::string ScriptDamage()
{
    ArchivePos here = TellStream(ArchiveStream);
    std::string why;
    if (volumeRecord == RECORD_PRESENT && recordCoversResource && archiveOffset > 0) {
        std::optional<std::string> script;
        try {
            script = qel::ReadModuleResources(ModuleBytes()).script;
        } catch (const qel::ModuleError &) {
        }
        if (!script || ~UpdateCrc(0xFFFFFFFFu, script->data(), uint32_t(script->size())) != recordedResourceCrc)
            why = "the script resource of its module";
    } else if (archiveHasComment) {
        /* the comment is read into buffers of its own: the caller's come later */
        std::vector<uint8_t> window(WINDOW_SIZE), input(INPUT_BUFFER_SIZE);
        uint8_t *keptWindow = UnpackWindow, *keptInput = decoder.inputBuffer;
        UnpackWindow = window.data();
        decoder.inputBuffer = input.data();
        decoder.windowUsed = WINDOW_SIZE;
        std::string text;
        if (ReadArchiveComment(text) == CommentState::DAMAGED)
            why = "its comment";
        UnpackWindow = keptWindow;
        decoder.inputBuffer = keptInput;
    }
    SeekStream(ArchiveStream, here, SEEK_FROM_START);
    return why;
}

int OpenArchive(const std::string &path, ArchiveCheck check, bool *intact)
{
    if (intact)
        *intact = false;
    switch (TryOpenArchive(path)) {
    case ArchiveOpening::OPEN: {
        std::string damaged = ScriptDamage();
        if (damaged.empty()) {
            if (intact)
                *intact = true;
            return 0;
        }
        Complain("\"" + path + "\" is damaged: " + damaged + ", the install script, fails its check" +
                 (check == ArchiveCheck::INTACT ? "; obtain a fresh copy" : ""));
        hostReport.damagedHeaders++;
        if (check != ArchiveCheck::INTACT)
            return 0;
        CloseStream(ArchiveStream);
        ArchiveStream = 0;
        return EXIT_DAMAGED;
    }
    case ArchiveOpening::BAD_PATH:
        Complain("cannot use the path \"" + path + "\": it is too long");
        return EXIT_DAMAGED;
    case ArchiveOpening::CANNOT_OPEN:
        Complain("cannot open \"" + path + "\": " + std::strerror(errno));
        return EXIT_DAMAGED;
    case ArchiveOpening::NO_ARCHIVE:
        Complain("\"" + path + "\" holds no QEL archive");
        return EXIT_DAMAGED;
    case ArchiveOpening::DAMAGED:
        break;
    }
    static const char *const next[] = {"; obtain a fresh copy, or save what is intact with qel x --salvage", "",
                                       "; extracting what is intact"};
    Complain("\"" + path + "\" is damaged or incomplete: it does not hold what its integrity record says" +
             next[int(check)]);
    if (check == ArchiveCheck::INTACT) {
        CloseStream(ArchiveStream);
        ArchiveStream = 0;
        return EXIT_DAMAGED;
    }
    return 0;
}
