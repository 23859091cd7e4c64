/* qel a: packs files and folders into a new archive. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/headers.h"
#include "archive/volume_record.h"
#include "integrity/crc.h"
#include "pack/archive_writer.h"
#include "pack/dos_time.h"
#include "pack/entry_names.h"
#include "password_input.h"
#include "output_files.h"
#include "progress.h"
#include "extract/fatal.h"
#include "installer_resources.h"
#include "source_file.h"
#include "source_tree.h"
#include "tool.h"

static const char addHelp[] =
    "usage: qel a [-m0..-m5] [-s] [-z FILE] [-v SIZE] [--sfx MODULE] [PASSWORD] ARCHIVE PATH...\n"
    "\n"
    "Creates ARCHIVE (replacing it) from the files and folders given, folders\n"
    "with everything below them. A folder is stored under its own name (`qel a\n"
    "x.qel dir` stores dir\\a.txt); \".\" stores the current folder's contents.\n"
    "Names must be representable in the installer's character set. Later\n"
    "volumes of an earlier split archive of the same name are removed.\n"
    "\n"
    "  -m0       store every file\n"
    "  -m1..-m5  compress, fastest to smallest (default -m3)\n"
    "  -s        solid: compress all files as one stream\n"
    "  -z FILE   add FILE as the archive comment (the installer's script)\n"
    "  --sfx MODULE  make ARCHIVE an installer: the installer module MODULE\n"
    "            (qelsfx or qelsfx.exe) with the archive joined to it\n"
    "  -v SIZE   split the archive into volumes of at most SIZE bytes each\n"
    "            (suffix k: KiB, m: MiB). ARCHIVE is the first volume, and\n"
    "            with --sfx the module counts toward its size; the next ones\n"
    "            are named as the installer looks for them: setup.exe (or\n"
    "            setup.qel, or setup) is followed by setup.q00 .. setup.q99,\n"
    "            setup.r00, ... (The installer reads the rule on its whole\n"
    "            path: keep one without a dot in its name out of folders with\n"
    "            a dot.) Each volume must hold at least its headers, the\n"
    "            longest entry header and 16 bytes of data.\n"
    "\n"
    "Memory: packing holds at most about 64 MiB, whatever the size of the\n"
    "files and of the tree (besides a few hundred bytes per entry for its\n"
    "name). A file is read a piece at a time; while it is packed, its packed\n"
    "data waits in an unnamed scratch file beside ARCHIVE once it outgrows\n"
    "1 MiB, so that folder needs room for the largest packed file as well.\n"
    "\n"
    "PASSWORD encrypts every file (1 to 127 bytes), given one of three ways:\n"
    "  -p                   ask on the terminal, without echo, twice\n"
    "  --password-file FILE the first line of FILE\n"
    "  -pPASSWORD           on the command line (other users can see it)\n"
    "\n" INSTALLER_RESOURCE_HELP;

namespace {

struct AddOptions {
    qel::WriterOptions writer;
    std::string commentFile;
    std::string module;
    std::string archive;
    std::vector<std::string> paths;
    bool split = false;
    qel::PasswordSource password;
    qel::InstallerResourceOptions resources;
};

/* A volume size: digits with an optional k or m (either case); 0 when wrong. */
uint64_t ParseVolumeSize(const std::string &text)
{
    uint64_t value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) {
        value = value * 10 + uint64_t(text[i] - '0');
        if (value > qel::MaxArchiveSize)
            return qel::MaxArchiveSize + 1;
    }
    if (i == 0)
        return 0;
    uint64_t scale = 1;
    if (i + 1 == text.size() && (text[i] == 'k' || text[i] == 'K'))
        scale = 1024;
    else if (i + 1 == text.size() && (text[i] == 'm' || text[i] == 'M'))
        scale = 1024 * 1024;
    else if (i != text.size())
        return 0;
    return value * scale;
}

/* Parses the arguments; false (after a message) when they are wrong. */
bool ParseAdd(const Arguments &args, AddOptions &options)
{
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string &a = args[i];
        if (optionsEnd || a.size() < 2 || a[0] != '-') {
            (options.archive.empty() ? options.archive : options.paths.emplace_back()) = a;
        } else if (a == "--") {
            optionsEnd = true;
        } else if (a.size() == 3 && a[1] == 'm' && a[2] >= '0' && a[2] <= '5') {
            options.writer.level = a[2] - '0';
        } else if (a == "-s") {
            options.writer.solid = true;
        } else if (qel::ParsePasswordOption(a, i + 1 < args.size() ? &args[i + 1] : nullptr, i, options.password)) {
            /* taken */
        } else if (a == "-z" && i + 1 < args.size()) {
            options.commentFile = args[++i];
        } else if (qel::ParseInstallerResourceOption(a, i + 1 < args.size() ? &args[i + 1] : nullptr, i,
                                                     options.resources)) {
            /* taken */
        } else if (a == "--sfx" && i + 1 < args.size()) {
            options.module = args[++i];
        } else if (a == "-v" && i + 1 < args.size()) {
            const std::string &text = args[++i];
            options.writer.volumeSize = ParseVolumeSize(text);
            options.split = true;
            if (options.writer.volumeSize == 0) {
                Complain("cannot read the volume size \"" + text + "\": give bytes, or KiB with k, MiB with m");
                return false;
            }
            if (options.writer.volumeSize > qel::MaxArchiveSize) {
                Complain("volumes of \"" + text + "\" are too large: readers address at most " +
                         std::to_string(qel::MaxArchiveSize) + " bytes of one");
                return false;
            }
        } else {
            Complain("unknown or incomplete option \"" + a + "\" (see qel a --help)");
            return false;
        }
    }
    if (options.archive.empty() || options.paths.empty()) {
        std::fputs(addHelp, stderr);
        return false;
    }
    return true;
}

/* The whole content of a file; throws SourceError. */
qel::Bytes ReadWhole(const std::string &path, uint64_t expected)
{
    if (expected > qel::MaxEntrySize)
        throw qel::SourceError("cannot store \"" + path + "\": files of 2 GiB or more do not fit an entry");
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (!in)
        throw qel::SourceError("cannot read \"" + path + "\": " + std::strerror(errno));
    qel::Bytes data(expected);
    size_t got = std::fread(data.data(), 1, data.size(), in);
    bool more = std::fgetc(in) != EOF;
    bool failed = std::ferror(in);
    std::fclose(in);
    if (failed || got != expected || more)
        throw qel::SourceError("cannot read \"" + path + "\": " +
                               (failed ? std::strerror(errno) : "it changed while being read"));
    return data;
}

/* True when two paths name the same existing file. */
bool SameFile(const struct stat &a, const std::string &b)
{
    struct stat info;
    return stat(b.c_str(), &info) == 0 && info.st_dev == a.st_dev && info.st_ino == a.st_ino;
}

/*
 * The installer module an installer starts with. The module finds its archive
 * only where it begins within the first 131,068 bytes, so a bigger file cannot
 * carry one.
 */
qel::Bytes ReadModule(const std::string &path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        throw qel::SourceError("cannot read the module \"" + path + "\": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throw qel::SourceError("the module \"" + path + "\" is not a file");
    if (info.st_size > qel::MaxModuleSize)
        throw qel::SourceError("the module \"" + path + "\" has " + std::to_string(info.st_size) +
                               " bytes; an installer module must have at most " +
                               std::to_string(qel::MaxModuleSize) + " (use an optimised build of qelsfx)");
    return ReadWhole(path, uint64_t(info.st_size));
}

/* A volume too small to make progress in: thrown before anything is packed. */
struct VolumeTooSmall : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/*
 * Every volume must hold its marker, main header and integrity record, the
 * longest entry header and 16 bytes of data (one block of an encrypted
 * entry); the first one also the module and the comment.
 */
void CheckVolumeSize(uint64_t volumeSize, size_t module, size_t comment,
                     const std::vector<qel::SourceEntry> &entries)
{
    size_t longest = 0;
    for (const qel::SourceEntry &e : entries)
        longest = e.name.size() > longest ? e.name.size() : longest;
    uint64_t later = MARKER_SIZE + MAIN_HEADER_SIZE + INTEGRITY_RECORD_SIZE + FILE_HEADER_SIZE + longest + 16;
    uint64_t first = later + module + (comment ? COMMENT_HEADER_SIZE + comment : 0);
    if (volumeSize < later)
        throw VolumeTooSmall("volumes of " + std::to_string(volumeSize) + " bytes are too small: each must hold at least " +
                             std::to_string(later) + " (headers, the longest entry header and 16 bytes of data)");
    if (volumeSize < first)
        throw VolumeTooSmall("volumes of " + std::to_string(volumeSize) + " bytes are too small: the first must hold at least " +
                             std::to_string(first) + " (the module, the comment, headers and 16 bytes of data)");
}

/*
 * The installer derives the next volume's name from its whole path, and
 * from a folder's dot when its own name has none: /tmp/tmp.x5/setup would
 * look for /tmp/tmp.x00. Says so when a split archive is made in such a place.
 */
void WarnOfDottedFolder(const std::string &archive)
{
    size_t slash = archive.rfind('/');
    if (archive.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos)
        return;
    std::string folder = slash == std::string::npos ? "." : archive.substr(0, slash + 1);
    char *real = realpath(folder.c_str(), nullptr);
    if (!real)
        return;
    bool dotted = std::strchr(real, '.') != nullptr;
    std::string where = real;
    std::free(real);
    if (dotted)
        Complain("warning: the installer finds its next volume by the dot in its own path, which here lies in the folder \"" +
                 where + "\": keep it in a folder whose path has no dot, or give it a name with an extension (setup.exe)");
}

/* The comment file's bytes, at most MaxCommentSize; throws SourceError. */
qel::Bytes ReadComment(const std::string &path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        throw qel::SourceError("cannot read \"" + path + "\": " + std::strerror(errno));
    qel::Bytes comment = ReadWhole(path, uint64_t(info.st_size));
    if (comment.size() > qel::MaxCommentSize)
        throw qel::SourceError("cannot use \"" + path + "\" as the comment: it is longer than " +
                               std::to_string(qel::MaxCommentSize) + " bytes");
    return comment;
}

/* What to pack below the paths given, leaving out the archive being written
   and the one being replaced, with its later volumes. */
std::vector<qel::SourceEntry> CollectEntries(const AddOptions &options, const ArchiveFiles &output)
{
    std::vector<struct stat> old;
    std::vector<std::string> oldNames = LaterVolumes(options.archive);
    oldNames.insert(oldNames.begin(), options.archive);
    for (const std::string &name : oldNames) {
        struct stat info;
        if (stat(name.c_str(), &info) == 0)
            old.push_back(info);
    }
    auto skip = [&](const std::string &path) {
        if (output.IsOneOf(path))
            return true;
        for (const struct stat &info : old)
            if (SameFile(info, path))
                return true;
        return false;
    };
    return qel::CollectSources(options.paths, skip);
}

/* Where a large entry's packed data waits: beside the archive, which needs
   the room anyway (the system's temporary folder may be in memory). */
std::string ScratchFolder(const std::string &archive)
{
    size_t slash = archive.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : archive.substr(0, slash);
}

/* The module, then the archive's blocks, each entry read as it is packed. */
void WriteArchive(const AddOptions &options, const qel::Bytes &module, const qel::Bytes &comment,
                  const std::vector<qel::SourceEntry> &entries, ArchiveFiles &output)
{
    uint64_t files = 0, bytes = 0;
    for (const qel::SourceEntry &e : entries)
        if (!e.directory) {
            files++;
            bytes += e.size;
        }
    Progress progress(files, bytes);

    if (!module.empty() && std::fwrite(module.data(), 1, module.size(), output.First()) != module.size())
        throw qel::WriteError(std::string("cannot write the archive: ") + std::strerror(errno));
    InitCrcTable();
    qel::WriterOptions writerOptions = options.writer;
    writerOptions.scratchFolder = ScratchFolder(options.archive);
    qel::ArchiveWriter writer(output.First(), writerOptions, &output, module.size());
    writer.Begin(comment);
    for (const qel::SourceEntry &e : entries) {
        qel::EntryInfo info{e.name, qel::ToDosTime(e.modified), e.attributes};
        if (e.directory) {
            writer.AddDirectory(info);
        } else {
            if (e.size > qel::MaxEntrySize)
                throw qel::SourceError("cannot store \"" + e.hostPath + "\": files of 2 GiB or more do not fit an entry");
            SourceFile source(e.hostPath, e.size);
            writer.AddFile(info, source, e.size);
            progress.Add(e.size);
        }
    }
    writer.Finish();
    output.Commit(!module.empty());
    if (writer.Volumes() > 1)
        WarnOfDottedFolder(options.archive);
}

void Pack(const AddOptions &options)
{
    qel::Bytes module = options.module.empty() ? qel::Bytes() : ReadModule(options.module);
    qel::Bytes comment = options.commentFile.empty() ? qel::Bytes() : ReadComment(options.commentFile);
    if (!module.empty())
        qel::ApplyInstallerResources(module, options.resources, options.archive, comment);
    ArchiveFiles output(options.archive);
    std::vector<qel::SourceEntry> entries = CollectEntries(options, output);
    if (options.split)
        CheckVolumeSize(options.writer.volumeSize, module.size(), comment.size(), entries);
    WriteArchive(options, module, comment, entries, output);
}

/* A write that failed is status 5; everything else found before or while
   packing refuses the archive. */
int StatusOf(const std::runtime_error &e)
{
    bool writeFailed = dynamic_cast<const qel::WriteError *>(&e) && !dynamic_cast<const qel::VolumeSizeError *>(&e);
    return writeFailed ? int(EXIT_WRITE_ERROR) : int(EXIT_REFUSED);
}

} // namespace

int RunAdd(const Arguments &args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(addHelp, stdout);
        return 0;
    }
    AddOptions options;
    try {
        if (!ParseAdd(args, options))
            return EXIT_REFUSED;
        options.writer.password = qel::ObtainPassword(options.password, true);
    } catch (const std::runtime_error &e) {
        Complain(std::string(e.what()) + "; nothing was written");
        return EXIT_REFUSED;
    }
    try {
        Pack(options);
    } catch (const std::runtime_error &e) {
        Complain(std::string(e.what()) + "; nothing was written");
        return StatusOf(e);
    }
    return 0;
}
