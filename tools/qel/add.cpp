/* qel a: packs files and folders into a new archive. */
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/headers.h"
#include "archive/volume_record.h"
#include "archive_names.h"
#include "archive_update.h"
#include "installer_check.h"
#include "installer_resources.h"
#include "integrity/crc.h"
#include "module_search.h"
#include "options.h"
#include "output_files.h"
#include "pack/archive_writer.h"
#include "pack/dos_time.h"
#include "pack/entry_names.h"
#include "password_input.h"
#include "progress.h"
#include "run/fatal.h"
#include "solid_order.h"
#include "source_file.h"
#include "source_tree.h"
#include "tool.h"

// Turns the command line of qel a into a finished archive, optionally joined behind an installer
// module and split into volumes. RunAdd parses the arguments into one AddOptions, obtains the
// password and hands over to Pack. Pack reads what the old archive contributes, collects the
// sources, merges both and runs the installer and volume checks before WriteArchive streams the
// entries out. Helpers report trouble by throwing, and RunAdd turns the exceptions into messages
// and exit codes. The order inside Pack matters, as later steps use the merged entry list and the
// module's final bytes.
static const char addHelp[] =
    "usage: qel a [OPTIONS] ARCHIVE PATH...\n"
    "\n"
    "Packs the files and folders given into ARCHIVE, folders with everything\n"
    "below them. A folder is stored under its own name (`qel a\n"
    "x.qel dir` stores dir\\a.txt); \".\" stores the current folder's contents.\n"
    "Links are followed: a link to a file is stored as the file, a link to a\n"
    "folder as the folder (a link back to a folder it lies in is passed over).\n"
    "A link to nothing, and a file or folder that cannot be read, is passed\n"
    "over with a warning (and exit code 1 for what could not be read). Names\n"
    "must be representable in the installer's character set and must not\n"
    "differ only in letter case; every name refused is named, and nothing is\n"
    "written.\n"
    "\n"
    "When ARCHIVE is a QEL archive already, the files are added to it: its\n"
    "entries are kept, an entry of a name packed again (letter case aside)\n"
    "is replaced, and its comment is kept unless -z gives another. The kept\n"
    "entries are unpacked beside ARCHIVE and packed again with the options\n"
    "given (level, password: an encrypted archive needs its password); a\n"
    "solid archive stays solid, as one stream again. A split archive is read\n"
    "through all its volumes and written as -v says: without -v as one file,\n"
    "its later volumes removed. An installer is added to only with --sfx,\n"
    "whose module it is made with anew. A file that is no QEL archive is\n"
    "never written over without --force.\n"
    "\n"
    "  --replace            start afresh: a new archive of only the files\n"
    "                       given, in place of the old one\n"
    "  --force              write over ARCHIVE whatever it is\n"
    "  -m N, --level N      0 stores every file; 1..5 compress, fastest to\n"
    "                       smallest (default 3); -m5 and -m 5 alike\n"
    "  -s, --solid          compress all files as one stream; beyond 1 MiB\n"
    "                       of files the folders come first and alike files\n"
    "                       side by side, which packs them smaller\n"
    "  -z FILE, --comment FILE  add FILE as the archive comment (the\n"
    "                       installer's script)\n"
    "  --sfx MODULE         make ARCHIVE an installer: the installer module\n"
    "                       MODULE (qelsfx or qelsfx.exe) with the archive\n"
    "                       joined to it. The script the installer will run\n"
    "                       (-z FILE, or the module's own) is checked against\n"
    "                       the module's dialogs first, as qel lint does:\n"
    "                       errors refuse the installer, warnings are printed\n"
    "  --platform PLATFORM  the same with the module installed with qel for\n"
    "                       windows, linux-x86_64 or linux-aarch64\n"
    "  -x MASK, --exclude MASK  leave out the files and folders MASK matches\n"
    "                       (a folder with everything below it): a shell\n"
    "                       pattern (* ? [...], letter case counts) for the\n"
    "                       name in every folder, or with a '/' for the path\n"
    "                       as stored (tree/build); repeatable: -x '*.bak'\n"
    "                       -x .git\n"
    "  --exclude-from FILE  the masks of FILE, one a line ('#' begins a\n"
    "                       comment line)\n"
    "  -v SIZE, --volume-size SIZE  split the archive into volumes of at most SIZE\n"
    "            bytes each (suffix k: KiB, m: MiB). ARCHIVE is the first volume,\n"
    "            and with --sfx the module counts toward its size; the next ones\n"
    "            are named as the installer looks for them: setup.exe (or\n"
    "            setup.qel, or setup) is followed by setup.q00 .. setup.q99,\n"
    "            setup.r00, ... (The installer reads the rule on its whole\n"
    "            path: keep one without a dot in its name out of folders with\n"
    "            a dot.) Each volume must hold at least its headers, the\n"
    "            longest entry header and 16 bytes of data.\n"
    "  -T N, --threads N    pack on N threads (default: one a processor); the\n"
    "                       archive is the same for every N: the data is cut\n"
    "                       into pieces of about 4 MiB, each parsed on its own\n"
    "                       (whatever N, within 0.1% of the size of one parse\n"
    "                       of the whole, docs/COMPRESSION.md)\n"
    "  --wide-entries SIZE  store every file in the wide form (block 0x7D) that\n"
    "                       files of 2 GiB and more take, its packed data in\n"
    "                       blocks of at most SIZE bytes (k, m as with -v; they\n"
    "                       take 1 GiB): for testing readers, which pass such\n"
    "                       entries over when they do not know the form\n"
    "  -q, --quiet          no progress line\n"
    "\n"
    "Data that does not pack (compressed files, noise) is stored, or in a\n"
    "solid archive coded byte for byte, without a parse: about as fast as a\n"
    "copy.\n"
    "\n"
    "Memory: packing holds at most about 64 MiB on one thread, and about\n"
    "40 MiB more for each further thread at -m4 and -m5 (16 MiB at -m1),\n"
    "whatever the size of the files and of the tree (besides a few hundred\n"
    "bytes per entry for its name). A file is read a piece at a time; while\n"
    "it is packed, its packed data waits in an unnamed scratch file beside\n"
    "ARCHIVE once it outgrows 1 MiB, so that folder needs room for the\n"
    "largest packed file as well.\n"
    "\n"
    "A password encrypts every file (1 to 127 bytes), given one of three ways:\n";

/* What the password leaves open, said where it is given. */
static const char passwordLimitsHelp[] =
    "It enciphers the files' content only: their names, sizes, times and\n"
    "attributes, the CRC-32 of each file's plain content and the script stay\n"
    "readable without it (qel l shows them). There is no salt: identical files\n"
    "are enciphered identically, and files that begin alike begin alike. A\n"
    "password the script sets with SetPassword \"text\" stands in the installer\n"
    "as plain text for anyone to read (qel lint warns of it): let the user type\n"
    "it when the files must stay private.\n";

namespace {

// Holds the settings of one run. The option table's callbacks keep a reference to it and write
// into it while parsing, so it must outlive the table. Pack goes on changing it, for example the
// module path and the solid flag.
struct AddOptions {
    // The default thread count is set before parsing, so -T simply overwrites it.
    AddOptions() { writer.threads = qel::DefaultThreads(); }

    qel::WriterOptions writer;
    // Empty means that no -z was given, and the comment of the archive being updated is then kept.
    std::string commentFile;
    bool moduleByPlatform = false; /* found by --platform: the script may take the smaller one */
    // Once ParseAdd returns, a platform has been turned into a module path, so later code tests
    // only the module. An empty module means a plain archive.
    std::string module, platform;
    std::string archive;
    std::vector<std::string> paths;
    // Set by -v alone. It decides whether Pack runs the two volume checks.
    bool split = false;
    qel::PasswordSource password;
    qel::PathMasks exclusions;
    qel::InstallerResourceOptions resources;
    // Ranks from NO through REPLACE to FORCE, and a weaker option does not lower a stronger one
    // already given.
    qel::StartAfresh afresh = qel::StartAfresh::NO;
};

/* A volume size: digits with an optional k or m (either case); 0 when wrong. */
uint64_t ParseVolumeSize(const std::string &text)
{
    uint64_t value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) {
        value = value * 10 + uint64_t(text[i] - '0');
        // Testing after each digit stops a long number before it can overflow. The result, one
        // past the maximum, lets a caller tell a size that is too large from one it cannot read,
        // which gives 0.
        if (value > qel::MaxVolumeSize)
            return qel::MaxVolumeSize + 1;
    }
    // A bare suffix such as "k" has no digits and counts as unreadable.
    if (i == 0)
        return 0;
    // The suffix must be the last character: for "64k" the digits end at index 2 of 3, giving 64 *
    // 1024 = 65536, while "64kb" has text left over and gives 0.
    uint64_t scale = 1;
    if (i + 1 == text.size() && (text[i] == 'k' || text[i] == 'K'))
        scale = 1024;
    else if (i + 1 == text.size() && (text[i] == 'm' || text[i] == 'M'))
        scale = 1024 * 1024;
    else if (i != text.size())
        return 0;
    // Only the number before the suffix was compared with the maximum, so the product may still
    // exceed it. Callers must check the range again.
    return value * scale;
}

void TakeThreads(const std::string &text, AddOptions &options)
{
    char *end = nullptr;
    unsigned long n = std::strtoul(text.c_str(), &end, 10);
    // The end pointer catches trailing text such as "4x". An input of "-1" wraps to a huge value
    // in strtoul and is caught by the upper limit, as is a number too long for the type.
    if (text.empty() || *end != '\0' || n < 1 || n > 256)
        throw qel::UsageError("the thread count is 1 to 256, not \"" + text + "\"");
    options.writer.threads = unsigned(n);
}

void TakeWideBlocks(const std::string &text, AddOptions &options)
{
    uint64_t size = ParseVolumeSize(text);
    // Zero stands for both unreadable text and a size of 0. The upper limit is checked before the
    // value is narrowed to 32 bits below.
    if (size == 0 || size > qel::WideDataMost)
        throw qel::UsageError("the wide entries' blocks are 1 byte to 1 GiB, not \"" + text + "\"");
    options.writer.wideEntries = true;
    options.writer.wideDataMost = uint32_t(size);
}

void TakeVolumeSize(const std::string &text, AddOptions &options)
{
    options.writer.volumeSize = ParseVolumeSize(text);
    options.split = true;
    // The two tests give separate messages: 0 is text that could not be read or a size of zero,
    // while anything above the maximum was read but does not fit a volume's record.
    if (options.writer.volumeSize == 0)
        throw qel::UsageError("cannot read the volume size \"" + text + "\": give bytes, or KiB with k, MiB with m");
    if (options.writer.volumeSize > qel::MaxVolumeSize)
        throw qel::UsageError("volumes of \"" + text + "\" are too large: a volume's integrity record counts at most " +
                              std::to_string(qel::MaxVolumeSize) + " bytes");
}

/* The options of qel a, a row each. */
std::vector<qel::Option> AddOptionTable(AddOptions &o)
{
    // The callbacks capture the options by reference and act as each option is met. For settings
    // that are plainly assigned, the last one given wins, whereas exclusion masks add up.
    std::vector<qel::Option> table = {
        {"level", 'm', "a LEVEL (0 to 5)",
         [&o](const std::string &v) {
             // Requiring exactly one character makes the digit subtraction below enough to get the
             // level, and refuses "10" as well as an empty text.
             if (v.size() != 1 || v[0] < '0' || v[0] > '5')
                 throw qel::UsageError("the level is 0 to 5, not \"" + v + "\"");
             o.writer.level = v[0] - '0';
         },
         true},
        {"solid", 's', nullptr, [&o](const std::string &) { o.writer.solid = true; }},
        {"comment", 'z', "a FILE", [&o](const std::string &v) { o.commentFile = v; }},
        {"sfx", 0, "a MODULE", [&o](const std::string &v) { o.module = v; }},
        qel::PlatformOption(o.platform),
        {"volume-size", 'v', "a SIZE", [&o](const std::string &v) { TakeVolumeSize(v, o); }},
        {"exclude", 'x', "a MASK", [&o](const std::string &v) { o.exclusions.Add(v); }},
        {"exclude-from", 0, "a FILE", [&o](const std::string &v) { o.exclusions.AddFromFile(v); }},
        {"threads", 'T', "a COUNT", [&o](const std::string &v) { TakeThreads(v, o); }},
        {"wide-entries", 0, "a SIZE", [&o](const std::string &v) { TakeWideBlocks(v, o); }},
        {"quiet", 'q', nullptr, [](const std::string &) { QuietProgress(); }},
        {"replace", 0, nullptr,
         [&o](const std::string &) {
             // REPLACE is set only from NO, so --force --replace and --replace --force both end as
             // FORCE.
             if (o.afresh == qel::StartAfresh::NO)
                 o.afresh = qel::StartAfresh::REPLACE;
         }},
        {"force", 0, nullptr, [&o](const std::string &) { o.afresh = qel::StartAfresh::FORCE; }},
    };
    // The password and resource options come from their own tables, bound to the matching members
    // of the same options, and are appended so that one parse handles them all.
    for (qel::Option &password : qel::PasswordOptions(o.password))
        table.push_back(std::move(password));
    for (qel::Option &resource : qel::InstallerResourceOptionTable(o.resources))
        table.push_back(std::move(resource));
    return table;
}

/* Parses the arguments: RUN, HELP, or throws qel::UsageError (or a
   SourceError for a mask file that cannot be read). */
qel::Parsed ParseAdd(const Arguments &args, AddOptions &options)
{
    std::vector<std::string> operands;
    // Help returns before the operands are checked, so it works without an archive name.
    if (qel::ParseOptions(args, AddOptionTable(options), operands) == qel::Parsed::HELP)
        return qel::Parsed::HELP;
    if (operands.empty())
        throw qel::UsageError("name the ARCHIVE to create, then the files and folders to pack");
    if (operands.size() == 1)
        throw qel::UsageError("name the files and folders to pack after the archive \"" + operands[0] + "\"");
    if (!options.module.empty() && !options.platform.empty())
        throw qel::UsageError("give --sfx MODULE or --platform, not both");
    // The platform is resolved here, so a module that cannot be found is reported before any
    // password is asked for. The flag lets Pack swap the module later, once the script is known.
    if (!options.platform.empty()) {
        options.module = qel::FindModule(options.platform);
        options.moduleByPlatform = true;
    }
    options.archive = operands[0];
    options.paths.assign(operands.begin() + 1, operands.end());
    return qel::Parsed::RUN;
}

/* True when two paths name the same existing file. */
bool SameFile(const struct stat &a, const std::string &b)
{
    struct stat info;
    // Device and inode are compared instead of the text, so other spellings of a path and links to
    // the file match too. A path that cannot be examined matches nothing.
    return stat(b.c_str(), &info) == 0 && info.st_dev == a.st_dev && info.st_ino == a.st_ino;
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
    for (const qel::SourceEntry &e : entries) {
        /* the wide form's, the longer */
        qel::FileHeaderFields fields;
        // The wide form is assumed for each entry, whatever its size, so the limit holds whichever
        // form the writer picks. Building the real header also accounts for the name as it will be
        // encoded.
        fields.wide = true;
        fields.name = e.name;
        size_t header = qel::BuildFileHeader(fields, 0).size();
        longest = header > longest ? header : longest;
    }
    // The least any volume needs. A header must fit together with some data behind it, or a volume
    // could be filled without moving the entry forward.
    uint64_t later = MARKER_SIZE + MAIN_HEADER_SIZE + INTEGRITY_RECORD_SIZE + longest + 16;
    // An empty comment takes no header, so it adds nothing. With no module and no comment, the
    // first volume needs just what the later ones do.
    uint64_t first = later + module + (comment ? COMMENT_HEADER_SIZE + comment : 0);
    // The general limit is tested first, so the message about the module and comment appears only
    // when these are what makes the size too small.
    if (volumeSize < later)
        throw VolumeTooSmall("volumes of " + std::to_string(volumeSize) + " bytes are too small: each must hold at least " +
                             std::to_string(later) + " (headers, the longest entry header and 16 bytes of data)");
    if (volumeSize < first)
        throw VolumeTooSmall("volumes of " + std::to_string(volumeSize) + " bytes are too small: the first must hold at least " +
                             std::to_string(first) + " (the module, the comment, headers and 16 bytes of data)");
}

/* Whether a volume name's extension is still letters and digits (after
   z99 the rule would go on with characters a file name may not hold). */
bool PlainVolumeName(const std::string &path)
{
    // The last dot of the whole path is taken. If it lies in a folder name, the slash after it
    // fails the letter and digit test, so such a path is not plain.
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot + 1 == path.size())
        return false;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    for (size_t i = dot + 1; i < path.size(); i++)
        if (!std::isalnum(static_cast<unsigned char>(path[i])))
            return false;
    return true;
}

/*
 * The most volumes the files can take, stored whole (each volume but the
 * last filled but for its headers), must have names: the names run out
 * after z99. Refused before anything is packed, naming a size that does.
 */
void CheckVolumeCount(const std::string &archive, uint64_t volumeSize, size_t module, size_t comment,
                      const std::vector<qel::SourceEntry> &entries)
{
    uint64_t data = module + comment, headers = 0;
    size_t longest = 0;
    for (const qel::SourceEntry &e : entries) {
        // Each file is counted at its full size plus 16 bytes, the size of one encrypted block, to
        // keep the figure an upper estimate. Folders contribute only their header.
        data += e.directory ? 0 : e.size + 16;
        headers += WIDE_HEADER_SIZE + e.name.size();
        longest = e.name.size() > longest ? e.name.size() : longest;
    }
    // The subtraction is unsigned and would wrap for a tiny volume. Pack calls CheckVolumeSize
    // first, which refuses sizes that leave no room for headers and data.
    uint64_t perVolume = volumeSize - (MARKER_SIZE + MAIN_HEADER_SIZE + INTEGRITY_RECORD_SIZE + WIDE_HEADER_SIZE + longest);
    // Division rounded up, plus one volume to spare. With 1000 bytes in all and 300 per volume
    // this is (1000 + 299) / 300 + 1 = 5.
    uint64_t most = (data + headers + perVolume - 1) / perVolume + 1;
    uint64_t names = 1;
    std::string last = archive;
    // The count starts at 1 for the archive itself and follows the naming rule one step at a time.
    // It stops as soon as enough names are found, so small archives take few steps, and the last
    // usable name is kept for the message.
    for (std::string next = NextVolumePath(archive); names < most && PlainVolumeName(next); next = NextVolumePath(next)) {
        names++;
        last = next;
    }
    if (names >= most)
        return;
    uint64_t enough = (data + headers) / (names - 1) + (MARKER_SIZE + MAIN_HEADER_SIZE + INTEGRITY_RECORD_SIZE +
                                                        WIDE_HEADER_SIZE + longest) + 1;
    // The size suggested is rounded up, to whole KiB below 1 MiB and to whole MiB from there on,
    // so it is not below the computed one: 1500 bytes become 2k and 1500000 bytes become 2m.
    throw VolumeTooSmall("volumes of " + std::to_string(volumeSize) + " bytes could take " + std::to_string(most) +
                         " volumes for " + std::to_string(data) + " bytes of files stored whole, but the names end at \"" +
                         last + "\" (" + std::to_string(names) + " volumes): give -v " +
                         (enough < 1048576 ? std::to_string((enough + 1023) / 1024) + "k"
                                           : std::to_string((enough + 1048575) / 1048576) + "m") +
                         " or more");
}

/*
 * The installer derives the next volume's name from its whole path, and
 * from a folder's dot when its own name has none: /tmp/tmp.x5/setup would
 * look for /tmp/tmp.x00. Says so when a split archive is made in such a place.
 */
void WarnOfDottedFolder(const std::string &archive)
{
    size_t slash = archive.rfind('/');
    // Only the part after the last slash is searched. A dot there is the last one in the path, so
    // the folders no longer matter.
    if (archive.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos)
        return;
    std::string folder = slash == std::string::npos ? "." : archive.substr(0, slash + 1);
    // The folder is made absolute, since a dot may lie in a parent that a relative path does not
    // show. If that fails, the warning is merely left out, because the archive is already written.
    char *real = realpath(folder.c_str(), nullptr);
    if (!real)
        return;
    bool dotted = std::strchr(real, '.') != nullptr;
    // The path is copied before the buffer, which realpath allocated, is freed, as the message
    // still needs it.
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
    qel::Bytes comment = qel::ReadWholeFile(path, uint64_t(info.st_size));
    // The length is tested on the bytes actually read, not on the size reported earlier.
    if (comment.size() > qel::MaxCommentSize)
        throw qel::SourceError("cannot use \"" + path + "\" as the comment: it is longer than " +
                               std::to_string(qel::MaxCommentSize) + " bytes");
    return comment;
}

/*
 * An installed file's path holds at most 259 characters, the destination
 * folder's included: a name that leaves less than ROOM_FOR_DESTINATION of
 * them installs only into a short folder, and none at all past 258. Says
 * so for each such name (the first few, then how many more).
 */
void WarnOfLongNames(const std::vector<qel::SourceEntry> &entries)
{
    enum { PATH_LIMIT = 259, ROOM_FOR_DESTINATION = 100, NAMED = 5 };
    size_t named = 0, more = 0;
    for (const qel::SourceEntry &e : entries) {
        size_t characters = qel::NameCharacters(e.name);
        // A name of 159 characters still leaves the 100 and passes; one of 160 is the first to be
        // warned of.
        if (characters + ROOM_FOR_DESTINATION <= PATH_LIMIT)
            continue;
        // After five names have been printed the rest are only counted, for the single closing
        // line.
        if (named == NAMED) {
            more++;
            continue;
        }
        named++;
        /* the folder's own backslash takes one more */
        size_t room = characters + 1 < PATH_LIMIT ? PATH_LIMIT - characters - 1 : 0;
        Complain("warning: \"" + e.name + "\" is a name of " + std::to_string(characters) +
                 " characters, and an installed file's path holds at most " + std::to_string(PATH_LIMIT) + ": " +
                 (room >= 3 ? "it installs only into a folder of at most " + std::to_string(room) + " characters"
                            : "no destination folder leaves room for it") +
                 "; shorten its folders or its name");
    }
    if (more)
        Complain("warning: and " + Plural(more, "more name", "more names") + " as long");
}

/* What to pack below the paths given, leaving out the archive being written
   and the one being replaced, with its later volumes. */
qel::Collected CollectEntries(AddOptions &options, const ArchiveFiles &output)
{
    std::vector<struct stat> old;
    // The old archive and its later volumes are identified before the walk. Files that do not
    // exist are dropped, so for a new archive the list may stay empty.
    std::vector<std::string> oldNames = LaterVolumes(options.archive);
    oldNames.insert(oldNames.begin(), options.archive);
    for (const std::string &name : oldNames) {
        struct stat info;
        if (stat(name.c_str(), &info) == 0)
            old.push_back(info);
    }
    // Two tests are needed because the files being written and the old ones they replace may both
    // lie inside a folder being packed. Without them the archive would take itself in.
    auto skip = [&](const std::string &path) {
        if (output.IsOneOf(path))
            return true;
        for (const struct stat &info : old)
            if (SameFile(info, path))
                return true;
        return false;
    };
    qel::Collected collected = qel::CollectSources(options.paths, skip, options.exclusions);
    for (const std::string &warning : collected.warnings)
        Complain("warning: " + warning);
    // Asked only after the walk, as a mask counts as unused only when the whole tree has been
    // seen.
    for (const std::string &mask : options.exclusions.Unused())
        Complain("warning: --exclude \"" + mask + "\" left nothing out");
    WarnOfLongNames(collected.entries);
    return collected;
}

/* Where a large entry's packed data waits: beside the archive, which needs
   the room anyway (the system's temporary folder may be in memory). */
std::string ScratchFolder(const std::string &archive)
{
    size_t slash = archive.rfind('/');
    // "x.qel" gives ".", "/x.qel" gives "/" (cutting at the slash would leave an empty name), and
    // "/a/b/x.qel" gives "/a/b".
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : archive.substr(0, slash);
}

/* The module, then the archive's blocks, each entry read as it is packed. */
void WriteArchive(const AddOptions &options, const qel::Bytes &module, const qel::Bytes &comment,
                  const std::vector<qel::SourceEntry> &entries, ArchiveFiles &output)
{
    // The total of plain file sizes, which is what the progress display measures against.
    uint64_t bytes = 0;
    for (const qel::SourceEntry &e : entries)
        bytes += e.directory ? 0 : e.size;

    // The module must be written before the writer starts, because the archive follows it in the
    // same file. The writer is given its length as well, so that it can allow for the bytes
    // already there.
    if (!module.empty() && std::fwrite(module.data(), 1, module.size(), output.First()) != module.size())
        throw qel::WriteError("cannot write \"" + options.archive + "\": " + std::strerror(errno));
    InitCrcTable();
    qel::WriterOptions writerOptions = options.writer;
    writerOptions.scratchFolder = ScratchFolder(options.archive);
    qel::ArchiveWriter writer(output.First(), writerOptions, &output, module.size());
    writer.Begin(comment);
    /* the threads' progress, not the reading's, which runs ahead */
    Progress progress(bytes);
    // The sampler refers to the writer. Progress is declared after it and therefore destroyed
    // first, even when an exception leaves this function, so the sampler does not outlive what it
    // reads.
    progress.Sample([&writer] { return writer.BytesDone(); });
    for (const qel::SourceEntry &e : entries) {
        qel::EntryInfo info{e.name, qel::ToDosTime(e.modified), e.attributes};
        if (e.directory) {
            writer.AddDirectory(info);
        } else {
            // The writer gets a function that makes the source instead of an open file, so files
            // need not all be open at once. The function refers to the entry in the caller's list,
            // which stays in place until Finish has returned.
            writer.AddFile(info, [&e] { return std::make_unique<SourceFile>(e.hostPath, e.size); }, e.size);
        }
    }
    writer.Finish();
    // Commit comes only after Finish has succeeded. An exception before this point skips it, and
    // RunAdd then reports that nothing was written.
    output.Commit(!module.empty());
    // The number of volumes is known only now: a split archive that fits one volume needs no
    // warning.
    if (writer.Volumes() > 1)
        WarnOfDottedFolder(options.archive);
}

/* Packs; returns the exit code of a written archive (1 when files could
   not be read). */
int Pack(AddOptions &options)
{
    // The old archive is examined first because its comment and its solid flag feed the decisions
    // below.
    qel::ArchiveUpdate update(options.archive, options.afresh, !options.module.empty());
    // A file given with -z wins, even an empty one. Otherwise the old archive's comment is kept,
    // and a new archive gets an empty one.
    qel::Bytes comment = options.commentFile.empty() ? update.Comment().value_or(qel::Bytes()) : ReadComment(options.commentFile);
    // The choice of module depends on the script's text, so it has to wait for the comment and
    // come before the module is read.
    if (options.moduleByPlatform)
        options.module = qel::ModuleForScript(options.module, std::string(comment.begin(), comment.end()));
    std::optional<qel::Module> module;
    if (!options.module.empty())
        module = qel::ReadModule(options.module, true);
    // The flag is only ever raised here: a solid archive stays solid without -s.
    options.writer.solid |= update.Solid();
    // Created before the sources are collected, so that the walk can recognise and pass over the
    // output's own files.
    ArchiveFiles output(options.archive);
    qel::Collected collected = CollectEntries(options, output);
    // Merging needs the complete list of new entries, since a kept entry gives way to a new one of
    // the same name. The checks and the ordering below then see both kinds.
    update.Merge(collected.entries, options.writer.password, ScratchFolder(options.archive));
    qel::LeaveOutImpliedFolders(collected.entries);
    /* the script is checked with the files it will install in hand */
    if (module) {
        // Stays empty when neither -z nor an old comment supplies a script; the check is then left
        // with the module's own. The first member is the name under which messages refer to the
        // script.
        std::optional<qel::Script> script;
        if (!options.commentFile.empty())
            script = qel::Script{options.commentFile, std::string(comment.begin(), comment.end())};
        else if (update.Comment())
            script = qel::Script{options.archive + " (its comment)", std::string(comment.begin(), comment.end())};
        qel::CheckInstallerScript(*module, script, "give one with -z SCRIPT", ScriptNames(collected.entries));
        // This changes the module's bytes, so the script resource's CRC, and further down the
        // module size used for the volume checks, must be taken afterwards.
        qel::ApplyInstallerResources(module->bytes, options.resources, options.archive, comment);
        options.writer.scriptResource = qel::ScriptResourceCrc(module->bytes, options.writer.scriptResourceCrc);
    }
    qel::Bytes moduleBytes = module ? module->bytes : qel::Bytes();
    if (options.split) {
        // The size check must precede the count check, whose arithmetic relies on it. Both use the
        // merged entries, so kept files count too.
        CheckVolumeSize(options.writer.volumeSize, moduleBytes.size(), comment.size(), collected.entries);
        CheckVolumeCount(options.archive, options.writer.volumeSize, moduleBytes.size(), comment.size(),
                         collected.entries);
    }
    // At level 0 nothing is compressed, so placing alike files side by side would gain nothing and
    // the order is left alone.
    if (options.writer.solid && options.writer.level > 0)
        qel::OrderForSolid(collected.entries);
    WriteArchive(options, moduleBytes, comment, collected.entries, output);
    // Unreadable sources do not stop the archive from being written, but the exit code still tells
    // a calling script that it is incomplete.
    if (collected.unreadable) {
        Complain("the archive was written without " +
                 Plural(collected.unreadable, "file or folder that", "files or folders that") +
                 " could not be read (above)");
        return EXIT_REFUSED;
    }
    return 0;
}

/* A write that failed is status 5; everything else found before or while
   packing refuses the archive. */
int StatusOf(const std::runtime_error &e)
{
    // A refused update carries its own status, which takes precedence over the general rule below.
    if (auto refused = dynamic_cast<const qel::UpdateRefused *>(&e))
        return refused->status;
    // A volume size error is treated as a refusal even when it is also a write error, since it is
    // the size chosen that does not work and not the disk.
    bool writeFailed = dynamic_cast<const qel::WriteError *>(&e) && !dynamic_cast<const qel::VolumeSizeError *>(&e);
    return writeFailed ? int(EXIT_WRITE_ERROR) : int(EXIT_REFUSED);
}

} // namespace

// Runs in three stages, each with its own handlers: arguments, password, packing. Usage errors get
// their own form of message, while other runtime errors are reported with the note that nothing
// was written.
int RunAdd(const Arguments &args)
{
    AddOptions options;
    try {
        if (ParseAdd(args, options) == qel::Parsed::HELP) {
            std::fputs(addHelp, stdout);
            std::fputs(qel::passwordOptionsHelp, stdout);
            std::fputs(passwordLimitsHelp, stdout);
            std::fputs("\n" INSTALLER_RESOURCE_HELP, stdout);
            return 0;
        }
    } catch (const qel::UsageError &e) {
        qel::ComplainOfUsage("a", e.what());
        return EXIT_REFUSED;
    } catch (const std::runtime_error &e) {
        Complain(std::string(e.what()) + "; nothing was written");
        return EXIT_REFUSED;
    }
    try {
        // The password is obtained only after the arguments have parsed, so a mistyped option is
        // reported without asking for one first.
        options.writer.password = qel::ObtainPassword(options.password, true);
    } catch (const std::runtime_error &e) {
        Complain(std::string(e.what()) + "; nothing was written");
        return EXIT_REFUSED;
    }
    try {
        return Pack(options);
    } catch (const std::runtime_error &e) {
        /* the writer says what failed; the archive is the file it failed on */
        std::string what = e.what();
        // A quotation mark in the message is taken as a sign that it already names a file. Only a
        // write error without one gets the archive's name put in front.
        if (dynamic_cast<const qel::WriteError *>(&e) && what.find('"') == std::string::npos)
            what = "cannot write \"" + options.archive + "\": " + what;
        Complain(what + "; nothing was written");
        return StatusOf(e);
    }
}
