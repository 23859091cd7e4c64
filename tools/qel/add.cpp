/* qel a: packs files and folders into a new archive. */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "integrity/crc.h"
#include "pack/archive_writer.h"
#include "pack/dos_time.h"
#include "pack/entry_names.h"
#include "password_input.h"
#include "progress.h"
#include "shell/fatal.h"
#include "source_tree.h"
#include "tool.h"

static const char addHelp[] =
    "usage: qel a [-m0..-m5] [-s] [-z FILE] [--sfx MODULE] [PASSWORD] ARCHIVE PATH...\n"
    "\n"
    "Creates ARCHIVE (replacing it) from the files and folders given, folders\n"
    "with everything below them. A folder is stored under its own name (`qel a\n"
    "x.qel dir` stores dir\\a.txt); \".\" stores the current folder's contents.\n"
    "Names must be representable in the installer's character set.\n"
    "\n"
    "  -m0       store every file\n"
    "  -m1..-m5  compress, fastest to smallest (default -m3)\n"
    "  -s        solid: compress all files as one stream\n"
    "  -z FILE   add FILE as the archive comment (the installer's script)\n"
    "  --sfx MODULE  make ARCHIVE an installer: the installer module MODULE\n"
    "            (qelsfx or qelsfx.exe) with the archive joined to it\n"
    "\n"
    "PASSWORD encrypts every file (1 to 127 bytes), given one of three ways:\n"
    "  -p                   ask on the terminal, without echo, twice\n"
    "  --password-file FILE the first line of FILE\n"
    "  -pPASSWORD           on the command line (other users can see it)\n";

namespace {

struct AddOptions {
    qel::WriterOptions writer;
    std::string commentFile;
    std::string module;
    std::string archive;
    std::vector<std::string> paths;
    qel::PasswordSource password;
};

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
        } else if (a == "--sfx" && i + 1 < args.size()) {
            options.module = args[++i];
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

/* A temporary file beside the archive; renamed over it when all went well,
   removed otherwise, so a failed run leaves nothing half-written. */
class TemporaryArchive {
public:
    explicit TemporaryArchive(const std::string &archive)
    {
        size_t slash = archive.rfind('/');
        path = (slash == std::string::npos ? std::string() : archive.substr(0, slash + 1)) + ".qel-XXXXXX";
        int fd = mkstemp(&path[0]);
        if (fd < 0)
            throw qel::WriteError("cannot create a file beside \"" + archive + "\": " + std::strerror(errno));
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        file = fdopen(fd, "wb");
        struct stat info;
        fstat(fd, &info);
        device = info.st_dev;
        inode = info.st_ino;
    }

    ~TemporaryArchive()
    {
        if (file)
            std::fclose(file);
        if (!committed)
            unlink(path.c_str());
    }

    /* An installer is made executable, as far as the umask allows. */
    void Commit(const std::string &archive, bool executable)
    {
        if (executable) {
            mode_t mask = umask(0);
            umask(mask);
            fchmod(fileno(file), 0777 & ~mask);
        }
        bool failed = std::fflush(file) != 0 || std::ferror(file);
        failed = std::fclose(file) != 0 || failed;
        file = nullptr;
        if (failed)
            throw qel::WriteError(std::string("cannot write the archive: ") + std::strerror(errno));
        if (std::rename(path.c_str(), archive.c_str()) != 0)
            throw qel::WriteError("cannot create \"" + archive + "\": " + std::strerror(errno));
        committed = true;
    }

    bool Is(const std::string &other) const
    {
        struct stat info;
        return stat(other.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode;
    }

    std::FILE *file = nullptr;

private:
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    bool committed = false;
};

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

void Pack(const AddOptions &options)
{
    qel::Bytes module;
    if (!options.module.empty())
        module = ReadModule(options.module);
    qel::Bytes comment;
    if (!options.commentFile.empty()) {
        struct stat info;
        if (stat(options.commentFile.c_str(), &info) != 0)
            throw qel::SourceError("cannot read \"" + options.commentFile + "\": " + std::strerror(errno));
        comment = ReadWhole(options.commentFile, uint64_t(info.st_size));
        if (comment.size() > qel::MaxCommentSize)
            throw qel::SourceError("cannot use \"" + options.commentFile + "\" as the comment: it is longer than " +
                                   std::to_string(qel::MaxCommentSize) + " bytes");
    }

    TemporaryArchive temporary(options.archive);
    struct stat old;
    bool replacing = stat(options.archive.c_str(), &old) == 0;
    auto skip = [&](const std::string &path) {
        return temporary.Is(path) || (replacing && SameFile(old, path));
    };
    std::vector<qel::SourceEntry> entries = qel::CollectSources(options.paths, skip);

    uint64_t files = 0, bytes = 0;
    for (const qel::SourceEntry &e : entries)
        if (!e.directory) {
            files++;
            bytes += e.size;
        }
    Progress progress(files, bytes);

    if (!module.empty() && std::fwrite(module.data(), 1, module.size(), temporary.file) != module.size())
        throw qel::WriteError(std::string("cannot write the archive: ") + std::strerror(errno));
    InitCrcTable();
    qel::ArchiveWriter writer(temporary.file, options.writer);
    writer.Begin(comment);
    for (const qel::SourceEntry &e : entries) {
        qel::EntryInfo info{e.name, qel::ToDosTime(e.modified), e.attributes};
        if (e.directory) {
            writer.AddDirectory(info);
        } else {
            writer.AddFile(info, ReadWhole(e.hostPath, e.size));
            progress.Add(e.size);
        }
    }
    temporary.Commit(options.archive, !module.empty());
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
    } catch (const qel::NameError &e) {
        Complain(std::string(e.what()) + "; nothing was written");
        return EXIT_REFUSED;
    } catch (const qel::SourceError &e) {
        Complain(std::string(e.what()) + "; nothing was written");
        return EXIT_REFUSED;
    } catch (const qel::WriteError &e) {
        Complain(std::string(e.what()) + "; nothing was written");
        return EXIT_WRITE_ERROR;
    }
    return 0;
}
