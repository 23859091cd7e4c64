/* qel l: one line per entry and a total. */
#include <cinttypes>
#include <cstdio>

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume.h"
#include "archive/volume_record.h"
#include "extract/fatal.h"
#include "host.h"
#include "pack/dos_time.h"
#include "pack/entry_names.h"
#include "tool.h"

static const char listHelp[] =
    "usage: qel l ARCHIVE\n"
    "\n"
    "Lists every entry: unpacked and packed size, ratio (packed in percent of\n"
    "unpacked), date and time, attributes (D folder, R read-only, H hidden,\n"
    "S system, A archive, V label), CRC-32, method (store, m1..m5), header\n"
    "flags in hex, and the name as stored; then a total. ARCHIVE may also be\n"
    "an installer with an archive appended.\n"
    "\n"
    "The volumes of a split archive are followed (ARCHIVE is the first), each\n"
    "under a line with its name; an entry split over volumes has a line per\n"
    "part, marked [part N, continues] or [part N, last], and counts once in\n"
    "the total. A missing volume is asked for on the terminal (no terminal:\n"
    "exit code 7).\n";

/* "DRHSA"-style letters of the DOS attributes, '.' for those not set. */
static std::string AttributeLetters(uint32_t attributes)
{
    static const struct { uint32_t bit; char letter; } bits[] = {
        {0x10, 'D'}, {0x01, 'R'}, {0x02, 'H'}, {0x04, 'S'}, {0x20, 'A'}, {0x08, 'V'}};
    std::string out;
    for (const auto &b : bits)
        out.push_back(attributes & b.bit ? b.letter : '.');
    return out;
}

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

static std::string Ratio(uint64_t packed, uint64_t unpacked)
{
    if (unpacked == 0)
        return "  --";
    char text[16];
    std::snprintf(text, sizeof text, "%3" PRIu64 "%%", packed * 100 / unpacked);
    return text;
}

/* The comment's size, and its packed size and method when compressed. */
static void PrintComment()
{
    unsigned packed = unsigned(mainHeader.headerSize - MAIN_HEADER_SIZE - COMMENT_HEADER_SIZE);
    uint8_t header[COMMENT_HEADER_SIZE];
    SeekStream(ArchiveStream, archiveOffset + MARKER_SIZE + MAIN_HEADER_SIZE, SEEK_FROM_START);
    if (ReadBytes(ArchiveStream, header, COMMENT_HEADER_SIZE) != COMMENT_HEADER_SIZE || header[10] == 0x30) {
        std::printf("Comment %u bytes\n", packed);
        return;
    }
    std::printf("Comment %u bytes, packed %u (m%d)\n", unsigned(header[7] | header[8] << 8), packed,
                header[10] - 0x30);
}

int RunList(const Arguments &args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(listHelp, stdout);
        return 0;
    }
    if (args.size() != 1) {
        std::fputs(listHelp, stderr);
        return EXIT_REFUSED;
    }
    if (int failed = OpenArchive(args[0], false))
        return failed;
    bool intact = VolumeIntact();

    std::printf("Archive %s%s%s\n", args[0].c_str(), solidArchive ? ", solid" : "",
                mainHeader.flags & MAIN_VOLUME ? ", volume" : "");
    if (archiveHasComment && mainHeader.headerSize > MAIN_HEADER_SIZE)
        PrintComment();
    std::printf("%10s %10s %5s %-19s %-6s %-8s %-5s %-5s %s\n", "Size", "Packed", "Ratio",
                "Date and time", "Attr", "CRC-32", "Meth", "Flags", "Name");

    uint64_t files = 0, folders = 0, unpacked = 0, packed = 0;
    unsigned volumes = 1, part = 0;
    bool continues = false; /* the last entry listed continues in the next volume */
    SeekStream(ArchiveStream, archiveOffset + MARKER_SIZE + mainHeader.headerSize, SEEK_FROM_START);
    for (;;) {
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
        part = e.flags & ENTRY_CONTINUED_FROM ? part + 1 : 1;
        continues = (e.flags & ENTRY_CONTINUES) != 0;
        std::string mark;
        if (continues || part > 1)
            mark = " [part " + std::to_string(part) + (continues ? ", continues]" : ", last]");
        std::printf("%10" PRIu32 " %10" PRIu32 " %5s %-19s %-6s %08" PRIX32 " %-5s %04X  %s%s\n",
                    e.unpackedSize, e.packedSize, Ratio(e.packedSize, e.unpackedSize).c_str(),
                    qel::FormatDosTime(e.fileTime).c_str(), AttributeLetters(e.attributes).c_str(),
                    e.fileCrc, MethodName(e.method).c_str(), unsigned(e.flags),
                    qel::ShowName(e.entryName).c_str(), mark.c_str());
        packed += e.packedSize;
        if (part > 1) {
            /* counted with its first part */
        } else if (IsDirectoryAttribute(e.attributes)) {
            folders++;
        } else {
            files++;
            unpacked += e.unpackedSize;
        }
        SeekStream(ArchiveStream, e.nextBlockPos, SEEK_FROM_START);
    }
    std::printf("%10" PRIu64 " %10" PRIu64 " %5s %" PRIu64 " files, %" PRIu64 " folders", unpacked, packed,
                Ratio(packed, unpacked).c_str(), files, folders);
    if (volumes > 1)
        std::printf(", %u volumes", volumes);
    std::printf("\n");
    CloseStream(ArchiveStream);
    ArchiveStream = 0;
    return hostReport.damagedHeaders || !intact ? EXIT_DAMAGED : 0;
}
