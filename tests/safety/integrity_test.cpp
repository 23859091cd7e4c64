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

#include "support/archive_builder.h"
#include "support/files.h"

namespace {

using qeltest::ArchiveBuilder;
using qeltest::Bytes;
using qeltest::StoredFile;
namespace fs = std::filesystem;

std::string BuildDir()
{
    return QEL_BUILD_DIR;
}

/* The archive with an integrity record put in front of its first file
   header, as the writer makes it: the volume's length from the marker and
   the CRC-32 of every byte after the record. */
Bytes WithRecord(const ArchiveBuilder &archive, size_t mainHeaderSize)
{
    Bytes bytes = archive.Build();
    size_t at = archive.ArchiveOffset() + 7 + mainHeaderSize;
    Bytes after(bytes.begin() + (long)at, bytes.end());
    uint32_t length = (uint32_t)(bytes.size() - archive.ArchiveOffset() + 15);
    uint32_t crc = qeltest::Crc32(after);
    Bytes tail;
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
    std::string script = "Setup\n{\nSetDestination dest\nInclude *.*\nExtract\n}\n";
    ArchiveBuilder archive;
    archive.WithComment(script).Add(StoredFile("one.txt", "the first file")).Add(StoredFile("two.txt", "second"));
    size_t mainSize = 13 + 13 + script.size();
    Bytes good = WithRecord(archive, mainSize);
    Bytes plain = archive.Build();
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
    struct stat self;
    bool moduleFits = stat((BuildDir() + "/bin/qelsfx").c_str(), &self) == 0 && self.st_size <= 131068;
    int at = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (bool module : {false, true}) {
            if (module && !moduleFits)
                continue;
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
            EXPECT_EQ(fs::exists(dir + "/dest/one.txt"), c.status == 0) << (module ? "module" : "qel x");
            if (c.status) {
                EXPECT_FALSE(fs::exists(dir + "/dest") && !fs::is_empty(dir + "/dest"));
            }
        }
    }
}

} // namespace
