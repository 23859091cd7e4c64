/*
 * The integrity record proves a volume whole before anything is written:
 * the installer and qel t/qel x refuse a damaged or cut archive with code 2
 * and write nothing; an archive without a record (another writer's) and one
 * with bytes appended after it (a signature) still install.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "archive/headers.h"
#include "support/archive_builder.h"
#include "safety/safety_run.h"
#include "support/files.h"

namespace {

using qeltest::ArchiveBuilder;
using qeltest::Bytes;
using qeltest::StoredFile;
namespace fs = std::filesystem;


/* The archive with an integrity record put in front of its first file
   header, as the writer makes it: the volume's length from the marker and
   the CRC-32 of every byte after the record. */
Bytes WithRecord(const ArchiveBuilder &archive, size_t mainHeaderSize)
{
    // at is the end of the main header: 7 bytes of marker, then the header with its comment. The
    // checksum is taken from there on before anything is inserted, so the record does not cover
    // itself.
    Bytes bytes = archive.Build();
    size_t at = archive.ArchiveOffset() + 7 + mainHeaderSize;
    Bytes after(bytes.begin() + (long)at, bytes.end());
    // The 15 is the size of the record still to be inserted, a 7-byte block header and two 4-byte
    // numbers, so the length is that of the finished volume.
    uint32_t length = (uint32_t)(bytes.size() - archive.ArchiveOffset() + 15);
    uint32_t crc = qeltest::Crc32(after);
    Bytes tail;
    // Both numbers go in low byte first: 0x01020304 becomes 04 03 02 01.
    for (uint32_t v : {length, crc})
        for (int i = 0; i < 4; i++)
            tail.push_back((uint8_t)(v >> (8 * i)));
    Bytes record = qeltest::BlockBytes(0x7B, 0, tail, {});
    bytes.insert(bytes.begin() + (long)at, record.begin(), record.end());
    return bytes;
}

struct Case {
    const char *what;
    int status;
    bool installed;
};

TEST(Integrity, ADamagedOrCutArchiveIsRefusedBeforeAnythingIsWritten)
{
    // The destination is relative, so the installer, started in dir, writes to the same dir/dest
    // that qel x gets from -o, and one check serves both.
    std::string script = "Setup\n{\nSetDestination dest\nInclude *.*\nExtract\n}\n";
    ArchiveBuilder archive;
    archive.WithComment(script).Add(StoredFile("one.txt", "the first file")).Add(StoredFile("two.txt", "second"));
    // 13 bytes of main header, 13 of comment header, then the stored script; the places damaged
    // below rest on this sum.
    size_t mainSize = 13 + 13 + script.size();
    Bytes good = WithRecord(archive, mainSize);
    Bytes plain = archive.Build();
    // The last entry takes 32 bytes of header, 7 of name (two.txt) and 6 of data (second), so
    // cutting 45 bytes ends the archive exactly between two entries, where the remaining blocks
    // are whole and the record has to tell. Of the record's 15 bytes, 9 stay in the cut inside it,
    // and byte 8 lies in its length field, which starts at byte 7. Bytes appended behind the
    // recorded length are outside what the record covers.
    struct {
        const char *what;
        Bytes bytes;
        int status;
    } cases[] = {
        {"intact", good, 0},
        {"without a record", plain, 0},
        {"with bytes appended", [&] { Bytes b = good; b.insert(b.end(), 3000, 0x5A); return b; }(), 0},
        {"a byte of the last entry damaged", [&] { Bytes b = good; b[b.size() - 2] ^= 1; return b; }(), 2},
        {"cut at the last entry", [&] { Bytes b = good; b.resize(b.size() - (32 + 7 + 6)); return b; }(), 2},
        {"cut inside the record", [&] { Bytes b = good; b.resize(archive.ArchiveOffset() + 7 + mainSize + 9); return b; }(), 2},
        {"the record's header damaged", [&] { Bytes b = good; b[archive.ArchiveOffset() + 7 + mainSize + 8] ^= 4; return b; }(), 2},
    };
    bool moduleFits = ModuleFits();
    int at = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (bool module : {false, true}) {
            if (module && !moduleFits)
                continue;
            // at counts runs and not cases, so the tool and the module do not share a folder.
            std::string dir = BuildDir() + "/safety-runs/integrity/" + std::to_string(at++);
            fs::remove_all(dir);
            fs::create_directories(dir);
            int status;
            if (module) {
                std::string setup = ReadFile(BuildDir() + "/bin/qelsfx") + std::string(c.bytes.begin(), c.bytes.end());
                WriteFile(dir + "/setup", setup);
                chmod((dir + "/setup").c_str(), 0755);
                WriteFile(dir + "/answers.txt", "");
                status = Shell("cd '" + dir + "' && env HOME=. QEL_ANSWERS=answers.txt ./setup >out.txt 2>&1");
                if (c.status) {
                    EXPECT_NE(ReadFile(dir + "/out.txt").find("This installer is damaged or incomplete. Download it again."),
                              std::string::npos)
                        << ReadFile(dir + "/out.txt");
                }
            } else {
                qeltest::WriteFile(dir + "/archive.qel", c.bytes);
                std::string qel = "'" + BuildDir() + "/bin/qel'";
                EXPECT_EQ(Shell("cd '" + dir + "' && " + qel + " t archive.qel >test.txt 2>&1"), c.status);
                status = Shell("cd '" + dir + "' && " + qel + " x -o dest archive.qel >out.txt 2>&1");
            }
            EXPECT_EQ(status, c.status) << (module ? "module" : "qel x") << ": " << ReadFile(dir + "/out.txt");
            // one.txt is the first entry and is itself whole when the last one is damaged or cut
            // off, so its absence shows that the check came before the writing.
            EXPECT_EQ(fs::exists(dir + "/dest/one.txt"), c.status == 0) << (module ? "module" : "qel x");
            if (c.status) {
                EXPECT_FALSE(fs::exists(dir + "/dest") && !fs::is_empty(dir + "/dest"));
            }
        }
    }
}

} // namespace

namespace {

/* Offsets of every file header of a qel archive (a walk by block sizes). */
std::vector<size_t> FileHeaderOffsets(const std::string &archive)
{
    // Offsets count from the marker. The main header's size stands at 12, which is 7 marker bytes
    // plus 5, and it includes the comment, so pos starts behind the script. The sizes are taken as
    // they stand, so callers pass an archive before they damage it.
    std::vector<size_t> at;
    size_t pos = 7 + (uint8_t(archive[12]) | uint8_t(archive[13]) << 8);
    // 11 bytes reach to the end of the packed size, the last field read.
    while (pos + 11 <= archive.size()) {
        uint32_t headerSize = uint8_t(archive[pos + 5]) | uint8_t(archive[pos + 6]) << 8;
        uint32_t flags = uint8_t(archive[pos + 3]) | uint8_t(archive[pos + 4]) << 8;
        uint32_t data = 0;
        for (int i = 3; i >= 0; i--)
            data = data << 8 | uint8_t(archive[pos + 7 + i]);
        if (uint8_t(archive[pos + 2]) == 0x74)
            at.push_back(pos);
        // The four bytes at 7 count as data only when flag 0x8000 is set. In the integrity record
        // they are its length field, and with flags 0 the walk steps over its header alone. With
        // the flag set, a header of 40 bytes and 300 packed bytes move pos by 340.
        pos += headerSize + ((flags & 0x8000) ? data : 0);
    }
    return at;
}

/* Every single-bit flip in the first 11 bytes of each file header (check,
   type, flags, size, packed size) either leaves what is installed the same,
   or makes qel t fail and the installer's run end with a failure; with the
   writer's integrity record every flip is seen before anything is written. */
TEST(Integrity, EveryFlipOfAFileHeaderIsSeenOrHarmless)
{
    std::string dir = BuildDir() + "/safety-runs/flips";
    fs::remove_all(dir);
    fs::create_directories(dir + "/payload/sub");
    fs::create_directories(dir + "/payload/empty"); /* kept: a folder of other entries is left out */
    WriteFile(dir + "/payload/a.txt", std::string(300, 'a'));
    WriteFile(dir + "/payload/sub/b.txt", "the second file\n");
    WriteFile(dir + "/payload/c.bin", Noise(2000, 9));
    WriteFile(dir + "/script.txt", "Setup\n{\nSetDestination \"" + dir + "/inst\"\nInclude *.*\nExtract\n}\n");
    std::string qel = "'" + BuildDir() + "/bin/qel'";
    ASSERT_EQ(Shell("cd '" + dir + "/payload' && " + qel + " a -m5 -z ../script.txt ../good.qel . >/dev/null"), 0);
    bool moduleFits = ModuleFits();
    std::string module = ReadFile(BuildDir() + "/bin/qelsfx");
    for (bool record : {true, false}) {
        SCOPED_TRACE(record ? "with the integrity record" : "without it");
        std::string good = ReadFile(dir + "/good.qel");
        if (!record)
            good = qeltest::WithoutIntegrityRecord(good);
        // Looked up anew in each pass, because taking the record out moves the file headers
        // towards the start.
        std::vector<size_t> headers = FileHeaderOffsets(good);
        ASSERT_EQ(headers.size(), 4u) << "three files and an empty folder";
        int flips = 0, seen = 0;
        for (size_t header : headers) {
            for (size_t byte = 0; byte < 11; byte++) {
                for (int bit = 0; bit < 8; bit++) {
                    SCOPED_TRACE("bit " + std::to_string(bit) + " of byte " + std::to_string(byte) + " at " +
                                 std::to_string(header));
                    std::string bad = good;
                    bad[header + byte] ^= char(1 << bit);
                    WriteFile(dir + "/bad.qel", bad);
                    flips++;
                    int tested = Shell("cd '" + dir + "' && " + qel + " t bad.qel >/dev/null 2>&1");
                    // Without this a run that writes nothing would be compared with the files of
                    // the flip before. The status of qel x is not looked at; the diff judges what
                    // it wrote.
                    Shell("rm -rf '" + dir + "/out'");
                    Shell("cd '" + dir + "' && " + qel + " x -o out bad.qel >/dev/null 2>&1");
                    // diff -r also reports a name present on one side only, so a missing file or
                    // empty folder counts; modes and times do not.
                    bool same = Shell("diff -r '" + dir + "/payload' '" + dir + "/out' >/dev/null 2>&1") == 0;
                    EXPECT_TRUE(same || tested != 0) << "qel t calls it intact, yet qel x installs another tree";
                    if (record) {
                        EXPECT_EQ(tested, 2) << "the record sees every flip";
                    }
                    seen += tested != 0;
                    if (!moduleFits)
                        continue;
                    WriteFile(dir + "/setup", module + bad);
                    chmod((dir + "/setup").c_str(), 0755);
                    Shell("rm -rf '" + dir + "/inst'");
                    int installed = Shell("cd '" + dir + "' && env HOME=. ./setup --silent >/dev/null 2>&1");
                    bool installedSame =
                        Shell("diff -r '" + dir + "/payload' '" + dir + "/inst' >/dev/null 2>&1") == 0;
                    EXPECT_TRUE(installedSame || installed != 0) << "the installer reports success with files missing";
                    if (record) {
                        EXPECT_EQ(installed, 2);
                        EXPECT_FALSE(fs::exists(dir + "/inst")) << "nothing written";
                    }
                }
            }
        }
        // 11 bytes of 8 bits are 88 flips a header, so four headers make 352 in a pass.
        EXPECT_EQ(flips, int(headers.size()) * 88);
        // Without this bound, a qel t that noticed next to nothing could get by on flips that
        // happen to be harmless.
        EXPECT_GT(seen, flips / 2);
    }
}

/* Installers made by qel a, cut at every entry boundary, inside the record
   and inside the comment, or with a byte of the last entry damaged: each
   shows the damaged message, ends with 2 and writes nothing. The same
   installer without its record (as another writer makes it) installs. */
TEST(Integrity, CutAndDamagedInstallersWriteNothing)
{
    if (!ModuleFits())
        GTEST_SKIP() << "no module small enough to carry an archive in this build";
    std::string dir = BuildDir() + "/safety-runs/cut-installers";
    fs::remove_all(dir);
    fs::create_directories(dir + "/payload");
    for (int i = 0; i < 4; i++)
        WriteFile(dir + "/payload/file" + std::to_string(i) + ".txt", Noise(500 + 300 * i, i + 1));
    WriteFile(dir + "/script.txt", "Setup\n{\nSetDestination \"" + dir + "/inst\"\nInclude *.*\nExtract\n}\n");
    ASSERT_EQ(Shell("cd '" + dir + "/payload' && '" + BuildDir() + "/bin/qel' a -m3 -z ../script.txt --sfx '" +
                    BuildDir() + "/bin/qelsfx' ../setup . >/dev/null"),
              0);
    std::string installer = ReadFile(dir + "/setup");
    // --sfx puts the module in front of the archive, so the module's size is where the archive
    // starts.
    size_t base = ReadFile(BuildDir() + "/bin/qelsfx").size();
    std::string archive = installer.substr(base);
    size_t mainSize = uint8_t(archive[12]) | uint8_t(archive[13]) << 8;
    size_t record = 7 + mainSize;
    struct Cut {
        std::string what;
        size_t length;
    };
    // Lengths count from the start of the archive. The first keeps 5 bytes of the comment text,
    // behind the marker, main header and comment header; the second keeps 9 bytes of the record.
    std::vector<Cut> cuts = {{"inside the comment", 7 + 13 + 13 + 5}, {"inside the record", record + 9}};
    // A cut at the first file header leaves the record whole and no entry; a later one leaves
    // whole entries. No block is broken, so the record has to tell.
    for (size_t header : FileHeaderOffsets(archive))
        cuts.push_back({"at the entry boundary " + std::to_string(header), header});
    // Each run starts without inst, so what is found there afterwards comes from that run alone.
    auto run = [&](const std::string &bytes) {
        WriteFile(dir + "/try", bytes);
        chmod((dir + "/try").c_str(), 0755);
        Shell("rm -rf '" + dir + "/inst'");
        return Shell("cd '" + dir + "' && env -u QEL_ANSWERS HOME=. ./try >out.txt 2>&1 </dev/null");
    };
    for (const Cut &cut : cuts) {
        SCOPED_TRACE(cut.what);
        EXPECT_EQ(run(installer.substr(0, base + cut.length)), 2);
        EXPECT_NE(ReadFile(dir + "/out.txt").find("This installer is damaged or incomplete. Download it again."),
                  std::string::npos)
            << ReadFile(dir + "/out.txt");
        EXPECT_FALSE(fs::exists(dir + "/inst"));
    }
    std::string damaged = installer;
    damaged[damaged.size() - 10] ^= 0x08;
    EXPECT_EQ(run(damaged), 2);
    EXPECT_FALSE(fs::exists(dir + "/inst"));
    // The whole installer goes through the same steps and ends with 0, so the failures above come
    // from the damage and not from how the test runs it.
    EXPECT_EQ(run(installer), 0);
    EXPECT_EQ(run(installer.substr(0, base) + qeltest::WithoutIntegrityRecord(archive)), 0);
    EXPECT_EQ(ReadFile(dir + "/inst/file3.txt"), Noise(1400, 4));
}

} // namespace

namespace {

/* One flipped bit in an installer's script, stored or packed, or the
   installer cut right after its script: the silent run ends with 2 and the
   damaged message and writes nothing; --check, qel t and qel l call it
   damaged. Without the integrity record (another writer's archive) the
   comment's own check value still catches the flip. (A silent run shows
   no message: its log has it.) */
TEST(Integrity, ADamagedOrMissingScriptIsDamage)
{
    if (!ModuleFits())
        GTEST_SKIP() << "no module small enough to carry an archive in this build";
    std::string dir = BuildDir() + "/safety-runs/damaged-script";
    fs::remove_all(dir);
    fs::create_directories(dir + "/payload");
    WriteFile(dir + "/payload/one.txt", "the first file");
    std::string script = "Setup\n{\nSetDestination \"" + dir + "/inst\"\nInclude *.*\nExtract\n}\n";
    /* long enough to be packed */
    for (int i = 0; i < 40; i++)
        script += "; a note the packed form makes short " + std::to_string(i % 4) + "\n";
    WriteFile(dir + "/script.txt", script);
    std::string qel = "'" + BuildDir() + "/bin/qel'";
    std::string module = ReadFile(BuildDir() + "/bin/qelsfx");
    auto make = [&](const std::string &level) {
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a lambda
        // returning a string does not allow.
        EXPECT_EQ(Shell("cd '" + dir + "/payload' && " + qel + " a -q " + level + " -z ../script.txt --sfx '" +
                        BuildDir() + "/bin/qelsfx' ../setup one.txt >/dev/null"),
                  0);
        return ReadFile(dir + "/setup");
    };
    std::string stored = make("-m0"), packed = make("-m5");
    // comment is the first byte of the script text, behind the marker, main header and comment
    // header. It holds for both installers, as what precedes the text has the same size in each.
    size_t base = module.size(), comment = base + 7 + 13 + 13;
    size_t record = base + 7 + (uint8_t(stored[base + 12]) | uint8_t(stored[base + 13]) << 8);
    // The flips below are meant for one form each, so the test stops here if a script was kept in
    // the other form.
    ASSERT_EQ(stored.substr(comment, 6), "Setup\n") << "the script is stored";
    ASSERT_NE(packed.substr(comment, 6), "Setup\n") << "the script is packed";
    // Include and its blank take 8 characters and the star one, so the dot is at +9. Flipping its
    // bit 3 turns 0x2E into 0x26. The line still reads as an Include, so it takes a check value to
    // notice.
    size_t dot = stored.find("Include *.*") + 9; /* "*.*" becomes "*&*" */
    auto flip = [](std::string bytes, size_t at, int bit) {
        bytes[at] ^= char(1 << bit);
        return bytes;
    };
    // The offsets stay valid in the two installers without a record, because the record stands
    // behind the script.
    struct {
        const char *what;
        std::string installer;
    } cases[] = {
        {"a bit of the stored script", flip(stored, dot, 3)},
        {"a bit of the packed script", flip(packed, comment + 20, 2)},
        {"cut right after the script", stored.substr(0, record)},
        {"a bit of the stored script, no record",
         flip(module + qeltest::WithoutIntegrityRecord(stored.substr(base)), dot, 3)},
        {"a bit of the packed script, no record",
         flip(module + qeltest::WithoutIntegrityRecord(packed.substr(base)), comment + 20, 2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir + "/try", c.installer);
        chmod((dir + "/try").c_str(), 0755);
        fs::remove_all(dir + "/inst");
        EXPECT_EQ(Shell("cd '" + dir + "' && env -u QEL_ANSWERS HOME=. ./try --silent --log log.txt >out.txt 2>&1 "
                        "</dev/null"),
                  2);
        EXPECT_NE(ReadFile(dir + "/log.txt").find("This installer is damaged or incomplete. Download it again."),
                  std::string::npos)
            << ReadFile(dir + "/log.txt");
        EXPECT_FALSE(fs::exists(dir + "/inst")) << "nothing written";
        EXPECT_EQ(Shell("cd '" + dir + "' && ./try --check >out.txt 2>&1 </dev/null"), 2);
        EXPECT_NE(ReadFile(dir + "/out.txt").find("damaged"), std::string::npos) << ReadFile(dir + "/out.txt");
        for (const char *command : {"t", "l"}) {
            // Both commands get the installer itself and not a bare archive, so they have to find
            // the archive behind the module.
            EXPECT_EQ(Shell("cd '" + dir + "' && " + qel + " " + command + " try >out.txt 2>&1"), 2) << command;
            EXPECT_NE(ReadFile(dir + "/out.txt").find("damaged"), std::string::npos) << ReadFile(dir + "/out.txt");
        }
    }
    WriteFile(dir + "/try", packed);
    // The undamaged packed installer runs the same way and installs, so the refusals above are due
    // to the damage.
    EXPECT_EQ(Shell("cd '" + dir + "' && env -u QEL_ANSWERS HOME=. ./try --silent >out.txt 2>&1 </dev/null"), 0);
    EXPECT_EQ(ReadFile(dir + "/inst/one.txt"), "the first file");
}

} // namespace
