/* qel l: one line per entry and a total. */
#include <cinttypes>
#include <cstdio>
#include <optional>

#include "archive/entry.h"
#include "archive_comment.h"
#include "extract/release.h"
#include "module_resources.h"
#include "pack/archive_format.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume.h"
#include "archive/volume_record.h"
#include "host.h"
#include "options.h"
#include "pack/dos_time.h"
#include "pack/entry_names.h"
#include "record_listing.h"
#include "run/fatal.h"
#include "tool.h"

static const char listHelp[] =
    "usage: qel l [--script] ARCHIVE\n"
    "\n"
    "Lists every entry: unpacked and packed size, ratio (packed in percent of\n"
    "unpacked), date and time, attributes (D folder, R read-only, H hidden,\n"
    "S system, A archive, V label), CRC-32, method (store, m1..m5) and the\n"
    "name as stored (a control character in it shown as ?), with what else\n"
    "is true of the entry in brackets:\n"
    "  solid       packed in one stream with the entries before it\n"
    "  enciphered  its data needs the password\n"
    "  split       it continues in the next volume\n"
    "  continued   it continues from the previous volume\n"
    "  flags 0x..  header flags this tool has no word for\n"
    "then a total. The entries of a solid archive share one stream, so only\n"
    "the total has a ratio; so has a split entry, whose parts are listed one\n"
    "by one. ARCHIVE may also be an installer.\n"
    "\n"
    "The volumes of a split archive are followed (ARCHIVE is the first), each\n"
    "under a line with its name; an entry split over volumes has a line per\n"
    "part, and counts once in the total. A missing volume is asked for on the\n"
    "terminal (no terminal: exit code 7).\n"
    "\n"
    "ARCHIVE may also be the install record of an installed product (the\n"
    "uninstall.log beside its uninstaller): then what its installation made\n"
    "is listed, as its uninstaller will take it away: the product and its\n"
    "registration, files with size and CRC-32, folders, program groups and\n"
    "items, registry values with the ones they replaced. A damaged record\n"
    "gives exit code 2.\n"
    "\n"
    "  --script   print the script the installer runs, byte for byte as it\n"
    "             stands: the module's own script resource when it has one,\n"
    "             else the archive's comment (for an archive, its comment);\n"
    "             exit code 1 when there is none, 2 when it is damaged\n";

/* "DRHSA"-style letters of the DOS attributes, '.' for those not set. */
static std::string AttributeLetters(uint32_t attributes)
{
    // The order here is the order of the letters in the column, not that of the bits. Attributes
    // 0x21 give ".R..A." and 0x10 gives "D.....".
    static const struct { uint32_t bit; char letter; } bits[] = {
        {0x10, 'D'}, {0x01, 'R'}, {0x02, 'H'}, {0x04, 'S'}, {0x20, 'A'}, {0x08, 'V'}};
    std::string out;
    for (const auto &b : bits)
        out.push_back(attributes & b.bit ? b.letter : '.');
    return out;
}

// The compressed methods are numbered by their distance from METHOD_STORED. A value outside the
// known range is shown in hexadecimal rather than refused, so the entry is still listed.
static std::string MethodName(uint8_t method)
{
    if (method == METHOD_STORED)
        return "store";
    if (method >= METHOD_FASTEST && method <= METHOD_BEST)
        return "m" + std::to_string(method - METHOD_STORED);
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", method);
    return text;
}

// The division rounds down, so 2 bytes packed from 3 show 66%. Data that grew in packing shows
// more than 100%. An unpacked size of 0 gets dashes, which also avoids dividing by it.
static std::string Ratio(uint64_t packed, uint64_t unpacked)
{
    if (unpacked == 0)
        return "   --";
    char text[16];
    std::snprintf(text, sizeof text, "%3" PRIu64 "%%", packed * 100 / unpacked);
    return text;
}

/* The comment's size, and its packed size and method when compressed. */
static void PrintComment()
{
    // The main header's size covers the comment, so what remains after the two fixed headers is
    // the comment as packed. The caller makes sure that the header is larger than its fixed part.
    unsigned packed = unsigned(mainHeader.headerSize - MAIN_HEADER_SIZE - COMMENT_HEADER_SIZE);
    uint8_t header[COMMENT_HEADER_SIZE];
    // Moves the archive stream; RunList seeks to the first entry afterwards and does not rely on
    // the position left here.
    SeekStream(ArchiveStream, archiveOffset + MARKER_SIZE + MAIN_HEADER_SIZE, SEEK_FROM_START);
    // Method 0x30 means stored, so packed size and real size are the same and one number will do.
    // It is also all that can be told when the comment's header cannot be read in full.
    if (ReadBytes(ArchiveStream, header, COMMENT_HEADER_SIZE) != COMMENT_HEADER_SIZE || header[10] == 0x30) {
        std::printf("Comment %s\n", Plural(packed, "byte", "bytes").c_str());
        return;
    }
    // Bytes 7 and 8 hold the unpacked size, low byte first, and byte 10 the method counted from
    // 0x30, so 0x33 is shown as m3.
    std::printf("Comment %s, packed %u (m%d)\n", Plural(unsigned(header[7] | header[8] << 8), "byte", "bytes").c_str(),
                packed, header[10] - 0x30);
}

/* What the header flags say beside the name, in words; part counts the
   parts of a split entry. */
static std::string Notes(uint16_t flags, unsigned part)
{
    static const struct { uint16_t bit; const char *word; } words[] = {
        {ENTRY_SOLID, "solid"}, {ENTRY_ENCRYPTED, "enciphered"}, {ENTRY_CONTINUED_FROM, "continued"},
        {ENTRY_CONTINUES, "split"}};
    std::string notes;
    // Starts with the bits that get no word here. The loop adds each bit that has one, so whatever
    // is left over is shown as a number; a new entry in words needs no change below.
    uint16_t known = BLOCK_HAS_DATA | ENTRY_DIRECTORY_BITS;
    for (const auto &w : words) {
        known |= w.bit;
        if (flags & w.bit)
            notes += std::string(notes.empty() ? "" : ", ") + w.word;
    }
    // The comma needs no test for empty notes: one of these two flags is set, so its word is
    // already there. A solid entry that begins here and goes on gives "[solid, split, part 1]".
    if (flags & (ENTRY_CONTINUED_FROM | ENTRY_CONTINUES))
        notes += ", part " + std::to_string(part);
    if (flags & ~known) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "flags 0x%04X", unsigned(flags & ~known));
        notes += std::string(notes.empty() ? "" : ", ") + hex;
    }
    return notes.empty() ? notes : "  [" + notes + "]";
}

/* The module in front of the open archive, when there is one. */
static std::optional<qel::ModuleResources> ModuleInFront(const std::string &archive)
{
    // OpenArchive must have run, as the offset is that of the open archive; 0 means nothing stands
    // in front of it.
    if (archiveOffset <= 0)
        return std::nullopt;
    qel::Bytes front(static_cast<size_t>(archiveOffset));
    std::FILE *in = std::fopen(archive.c_str(), "rb");
    bool read = in && std::fread(front.data(), 1, front.size(), in) == front.size();
    if (in)
        std::fclose(in);
    // A file that cannot be read again counts as having no module, so the caller falls back to the
    // archive's comment.
    if (!read)
        return std::nullopt;
    try {
        return qel::ReadModuleResources(front);
    } catch (const qel::ModuleError &) {
        return std::nullopt; /* data of some other kind in front */
    }
}

/* qel l --script: the script an installer runs, as the installer takes it. */
static int PrintScript(const std::string &archive)
{
    std::optional<qel::ModuleResources> module = ModuleInFront(archive);
    std::string text;
    // The module's script wins even when it is empty, and the comment is then not read, so damage
    // to it goes unreported.
    if (module && module->script) {
        text = *module->script;
    } else {
        // Reading the comment may mean unpacking it, so the buffers must exist first. They are
        // released together with the streams before the state is looked at, which covers the two
        // error returns as well.
        AllocateUnpackBuffers();
        CommentState state = ReadArchiveComment(text);
        ReleaseRun(RELEASE_BUFFERS | RELEASE_STREAMS);
        if (state == CommentState::DAMAGED) {
            Complain("the comment of \"" + archive + "\" is damaged: an installer would run no script");
            return EXIT_DAMAGED;
        }
        if (state == CommentState::NONE) {
            Complain("\"" + archive + "\" has no script: " +
                     (module ? "no comment, and its module has no script resource" : "no comment"));
            return EXIT_REFUSED;
        }
    }
    // Written by length and not as a format, so percent signs and zero bytes in the script come
    // out unchanged.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int RunList(const Arguments &args)
{
    std::vector<std::string> operands;
    bool script = false;
    try {
        if (qel::ParseOptions(args, {{"script", 0, nullptr, [&](const std::string &) { script = true; }}},
                              operands) == qel::Parsed::HELP) {
            std::fputs(listHelp, stdout);
            return 0;
        }
        if (operands.size() != 1)
            throw qel::UsageError(operands.empty() ? "name the ARCHIVE to list"
                                                   : "qel l lists one archive (\"" + operands[1] + "\" is more)");
    } catch (const qel::UsageError &e) {
        qel::ComplainOfUsage("l", e.what());
        return EXIT_REFUSED;
    }
    const std::string &archive = operands[0];
    // Asked before OpenArchive, because an install record is no archive. With --script the
    // question is skipped and the file has to open as an archive.
    if (!script && IsInstallRecord(archive))
        return ListInstallRecord(archive);
    // Any result but 0 is already the exit code to return.
    if (int failed = OpenArchive(archive, ArchiveCheck::LIST))
        return failed;
    if (script)
        return PrintScript(archive);
    // The answer is kept for the exit code at the end; a negative one does not stop the listing.
    bool intact = VolumeIntact();

    std::printf("Archive %s%s%s\n", archive.c_str(), solidArchive ? ", solid" : "",
                mainHeader.flags & MAIN_VOLUME ? ", volume" : "");
    if (archiveHasComment && mainHeader.headerSize > MAIN_HEADER_SIZE)
        PrintComment();
    std::printf("%10s %10s %5s %-19s %-6s %-8s %-5s %s\n", "Size", "Packed", "Ratio", "Date and time", "Attr",
                "CRC-32", "Meth", "Name");

    uint64_t files = 0, folders = 0, unpacked = 0, packed = 0;
    // part must outlive a turn of the loop, since a split entry's number is counted on from the
    // part listed before it.
    unsigned volumes = 1, part = 0;
    bool continues = false; /* the last entry listed continues in the next volume */
    SeekStream(ArchiveStream, archiveOffset + MARKER_SIZE + mainHeader.headerSize, SEEK_FROM_START);
    for (;;) {
        // No further header ends the listing, unless the last entry continues; then the next
        // volume is opened. No header is read here after that, so entryState must already hold the
        // new volume's first entry when OpenNextVolume returns.
        if (ReadFileHeader() <= 0) {
            if (!continues)
                break;
            /* As the installer does: the same name rule, asking while it is missing. */
            OpenNextVolume();
            volumes++;
            std::printf("Volume %s\n", CurrentVolumeName().c_str());
        }
        NormaliseAttributes();
        const EntryState &e = entryState;
        // An entry over three volumes is numbered 1, 2, 3. When the listing begins with a
        // continued part, part is still 0, so that one becomes part 1 and is counted in the
        // totals.
        part = e.flags & ENTRY_CONTINUED_FROM ? part + 1 : 1;
        continues = (e.flags & ENTRY_CONTINUES) != 0;
        /* a part, or an entry of one stream with others, has no ratio of its own */
        bool shared = solidArchive || continues || part > 1;
        std::string ratio = shared ? "   --" : Ratio(e.packedSize, e.unpackedSize);
        std::printf("%10" PRIu64 " %10" PRIu64 " %5s %-19s %-6s %08" PRIX32 " %-5s %s%s\n", e.unpackedSize,
                    e.packedSize, ratio.c_str(), qel::FormatDosTime(e.fileTime).c_str(),
                    AttributeLetters(e.attributes).c_str(), e.fileCrc, MethodName(e.method).c_str(),
                    qel::Shown(e.entryName).c_str(), Notes(e.flags, part).c_str());
        // Every part adds its packed size, but the unpacked size is taken from the first part
        // alone. Parts packed to 300 and 200 bytes from an entry of 1000 give a total of 500 and
        // 1000, or 50%.
        packed += e.packedSize;
        if (part > 1) {
            /* counted with its first part */
        } else if (IsDirectoryAttribute(e.attributes)) {
            folders++;
        } else {
            files++;
            unpacked += e.unpackedSize;
        }
        // Passes over the entry's packed data to the next header; nothing is unpacked for a
        // listing.
        SeekStream(ArchiveStream, e.nextBlockPos, SEEK_FROM_START);
    }
    std::printf("%10" PRIu64 " %10" PRIu64 " %5s %s, %s", unpacked, packed, Ratio(packed, unpacked).c_str(),
                Plural(files, "file", "files").c_str(), Plural(folders, "folder", "folders").c_str());
    if (volumes > 1)
        std::printf(", %u volumes", volumes);
    std::printf("%s\n", solidArchive ? " (solid: one stream, one ratio)" : "");
    CloseStream(ArchiveStream);
    // Clears the shared handle so that it no longer names the closed stream.
    ArchiveStream = 0;
    // Headers found damaged on the way do not undo the lines already printed; they show in the
    // exit code, as does the answer from VolumeIntact.
    return hostReport.damagedHeaders || !intact ? EXIT_DAMAGED : 0;
}
