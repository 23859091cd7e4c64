/*
 * Prints an install record as readable lines with a summary of totals. ListInstallRecord loads the
 * whole file and has CheckRecordText accept it before a line is parsed; that check also gives the
 * range of text that holds the lines. Two passes over the range hand the parsed lines to
 * PrintLine, which prints them and adds to the Counts behind the summary. IsInstallRecord compares
 * only the beginning of a file, so a file it accepts can still be reported as damaged.
 */
#include "record_listing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pack/entry_names.h"
#include "platform/linux/codepages.h"
#include "platform/linux/host_path.h"
#include "run/fatal.h"
#include "integrity/crc.h"
#include "tool.h"
#include "record/record_format.h"

namespace {

/* Records are small (a line per file); a bigger file is none of ours. */
const long MAX_RECORD_SIZE = 256L << 20;

// The size is found by seeking to the end, so a file that cannot seek is refused, and one over the
// limit is refused before memory is taken for it. An empty file succeeds with empty text and is
// left to the caller's check.
bool ReadAll(const std::string &path, std::vector<char> &text)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(f) : -1;
    ok = size >= 0 && size <= MAX_RECORD_SIZE && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        text.resize(size_t(size));
        // A short read counts as failure, for instance when the file shrank after it was measured.
        ok = std::fread(text.data(), 1, text.size(), f) == text.size();
    }
    std::fclose(f);
    return ok;
}

/* A module path as its user writes it: a Linux installation's with slashes,
   a Windows one's as it stands; both in UTF-8, also from a record an older
   installer wrote in code page 1252, control characters shown (a record is
   outside input too). */
std::string Shown(const char *modulePath)
{
    // Both buffers belong to the whole function, because modulePath may point into text after the
    // conversion.
    char text[HOST_PATH_SIZE * 2], out[HOST_PATH_SIZE * 2];
    size_t length = std::strlen(modulePath);
    // Done before the path is examined, so that ToHostPath and qel::Shown get UTF-8. When the
    // conversion fails, the bytes go on as they are.
    if (!IsUtf8(modulePath, length) && ConvertToUtf8(1252, modulePath, (int)length, text, sizeof text) >= 0)
        modulePath = text;
    // A leading backslash marks a Linux installation's path; one that starts with a drive letter
    // skips this, and so does a path ToHostPath cannot turn. The qel:: matters: without it the
    // call would come back to this function.
    if (modulePath[0] == '\\' && ToHostPath(modulePath, out, sizeof out))
        return qel::Shown(out);
    return qel::Shown(modulePath);
}

// Totals for the summary line. Menu folders count as groups and shortcuts as items; kept is a part
// of files, not an addition to it.
struct Counts {
    unsigned files = 0, kept = 0, folders = 0, groups = 0, items = 0, values = 0;
    unsigned long long bytes = 0;
};

// Prints one parsed line and counts it. A kind without a case here prints nothing and leaves the
// totals alone.
void PrintLine(int kind, char **f, Counts &counts)
{
    switch (kind) {
    case RECORD_PRODUCT:
        std::printf("Product      %s (id %s, version %s%s%s), %s%s\n", Shown(f[1]).c_str(), f[2],
                    f[3][0] ? f[3] : "none", f[4][0] ? ", " : "", Shown(f[4]).c_str(),
                    f[5][0] ? "registered under " : "not registered", f[5]);
        break;
    case RECORD_UNINSTALLER:
        std::printf("Uninstaller  %s\n", Shown(f[1]).c_str());
        break;
    case RECORD_FOLDER:
        counts.folders++;
        std::printf("Folder       %s\n", Shown(f[1]).c_str());
        break;
    case RECORD_FILE: {
        uint64_t size = 0;
        // Parsed only for the total; the line itself shows f[2] as the record has it. Size starts
        // at 0, so a number that does not parse adds nothing unless the parser sets it.
        ParseRecordNumber(f[2], &size);
        bool before = f[4][0] == '1';
        counts.files++;
        counts.kept += before;
        counts.bytes += size;
        std::printf("File         %s  %s bytes, CRC-32 %s%s\n", Shown(f[1]).c_str(), f[2], f[3],
                    before ? " (replaced one that was there: kept by the uninstaller)" : "");
        break;
    }
    case RECORD_GROUP:
        counts.groups++;
        std::printf("Group        %s%s\n", Shown(f[1]).c_str(), f[2][0] == '1' ? " (made by the installation)" : "");
        break;
    case RECORD_ITEM:
        counts.items++;
        std::printf("Item         %s in %s\n", Shown(f[2]).c_str(), Shown(f[1]).c_str());
        break;
    case RECORD_MENU:
        counts.groups++;
        std::printf("Menu folder  %s\n", Shown(f[1]).c_str());
        break;
    case RECORD_LINK:
        counts.items++;
        std::printf("Shortcut     %s\n", Shown(f[1]).c_str());
        break;
    case RECORD_VALUE: {
        counts.values++;
        // With '1' the old value in f[5] is shown, as in (replaced "abc"); with '2' there is only
        // the remark; otherwise no parentheses appear.
        const char *before = f[4][0] == '1' ? "replaced " : f[4][0] == '2' ? "replaced one it cannot restore" : "";
        // The temporary strings behind these c_str() calls live until printf returns; a pointer
        // stored before the call would dangle.
        std::printf("Value        HKEY_CLASSES_ROOT\\%s = \"%s\"%s%s%s%s\n", Shown(f[1]).c_str(), Shown(f[2]).c_str(),
                    before[0] ? " (" : "", before, f[4][0] == '1' ? ("\"" + Shown(f[5]) + "\"").c_str() : "",
                    before[0] ? ")" : "");
        break;
    }
    }
}

} // namespace

bool IsInstallRecord(const std::string &path)
{
    // Leaves out the zero byte that ends the header string, as the file has none there. A file
    // shorter than the header fails on the count read.
    char start[sizeof RECORD_HEADER - 1];
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bool is = std::fread(start, 1, sizeof start, f) == sizeof start && !std::memcmp(start, RECORD_HEADER, sizeof start);
    std::fclose(f);
    return is;
}

int ListInstallRecord(const std::string &path)
{
    std::vector<char> text;
    if (!ReadAll(path, text)) {
        // A record over the size limit fails without a system error, so EFBIG supplies the reason
        // when errno is 0.
        Complain("cannot read the install record \"" + path + "\": " + std::strerror(errno ? errno : EFBIG));
        return EXIT_DAMAGED;
    }
    size_t start, end;
    InitCrcTable();
    if (!CheckRecordText(text.data(), text.size(), &start, &end)) {
        Complain("the install record \"" + path + "\" is damaged (its end line is missing or does not match): "
                 "its uninstaller will not act on it");
        return EXIT_DAMAGED;
    }
    std::printf("Install record %s\n", path.c_str());
    Counts counts;
    /* the product and its uninstaller first, then what was made in order */
    for (int pass = 0; pass < 2; pass++) {
        for (size_t at = start; at < end;) {
            size_t lineEnd = at;
            while (lineEnd < end && text[lineEnd] != '\n')
                lineEnd++;
            // Parsed in a copy that ends in a zero byte, so nothing done to the line reaches text,
            // which the second pass reads again. The copy must live until PrintLine is done with
            // the fields.
            std::string line(text.data() + at, lineEnd - at);
            char *fields[RECORD_FIELDS_MAX];
            int kind = ParseRecordLine(line.data(), fields);
            bool about = kind == RECORD_PRODUCT || kind == RECORD_UNINSTALLER;
            // The first pass takes the lines where about is true, the second the rest, so a line
            // reaches PrintLine once and the totals are not doubled. Lines with a negative kind
            // are passed over.
            if (kind >= 0 && about == (pass == 0))
                PrintLine(kind, fields, counts);
            // Steps over the line feed; after a last line without one, at becomes end + 1 and the
            // loop still stops.
            at = lineEnd + 1;
        }
    }
    std::printf("%s (%llu bytes, %u there before), %s, %s, %s, %s\n",
                Plural(counts.files, "file", "files").c_str(), counts.bytes, counts.kept,
                Plural(counts.folders, "folder made", "folders made").c_str(),
                Plural(counts.groups, "program group", "program groups").c_str(),
                Plural(counts.items, "item", "items").c_str(),
                Plural(counts.values, "registry value", "registry values").c_str());
    return 0;
}
