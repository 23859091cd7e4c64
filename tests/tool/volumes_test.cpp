/* qel a -v: archives split over volumes come back exactly through the
   installer's own driver, and every volume is a well-formed archive whose
   split entries carry the fields readers rely on. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sys/stat.h>

#include "support/archive_builder.h"
#include "tool/pty_run.h"
#include "tool/tool_run.h"

namespace {

/* Text and noise of varied sizes, an empty folder, a tiny and an empty file. */
void MakeTree(const TempDir &dir)
{
    MakeFolders(dir / "tree/empty");
    MakeFolders(dir / "tree/sub");
    std::string text;
    for (int i = 0; i < 2000; i++)
        text += "line " + std::to_string(i % 41) + " of some notes\n";
    WriteFile(dir / "tree/notes.txt", text);
    WriteFile(dir / "tree/sub/big.bin", Noise(150000, 2463534242u));
    WriteFile(dir / "tree/sub/mid.bin", Noise(23000, 88675123u));
    WriteFile(dir / "tree/sub/small.bin", Noise(6100, 521288629u));
    WriteFile(dir / "tree/tiny", "t");
    WriteFile(dir / "tree/zero", "");
    WriteFile(dir / "pw", "volume secret\n");
}

void ExpectSameTree(const std::string &original, const std::string &copy)
{
    ASSERT_EQ(TreeOf(original), TreeOf(copy));
    for (const std::string &relative : TreeOf(original)) {
        if (relative.back() != '/') {
            EXPECT_TRUE(ReadFile(original + "/" + relative) == ReadFile(copy + "/" + relative)) << relative;
        }
    }
}

/* first, then first's stem with .q00, .q01, ..., .q99, .r00, ... */
std::string VolumeName(const std::string &first, int index)
{
    if (index == 0)
        return first;
    std::string stem = first.substr(0, first.rfind('.'));
    int n = index - 1;
    return stem + "." + char('q' + n / 100) + char('0' + n / 10 % 10) + char('0' + n % 10);
}

uint32_t Get(const std::string &bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; i--)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

/* One file header as a volume holds it. */
struct Part {
    std::string name;
    uint16_t flags;
    uint32_t packedSize, unpackedSize, fileCrc, fileTime, attributes;
};

/* The main-header flags, the comment size and the file headers of a volume
   that is a plain archive (it starts with the marker); the walk fails the
   test when the last block does not end at the end of the file. */
struct Volume {
    uint16_t mainFlags = 0;
    uint32_t commentSize = 0;
    int records = 0;
    std::vector<Part> parts;
};

Volume Walk(const std::string &bytes, size_t start)
{
    Volume v;
    EXPECT_EQ(bytes.substr(start, 4), "Qel!");
    v.mainFlags = uint16_t(Get(bytes, start + 7 + 3, 2));
    uint32_t mainSize = Get(bytes, start + 7 + 5, 2);
    v.commentSize = mainSize > 13 ? mainSize - 26 : 0;
    size_t at = start + 7 + mainSize;
    while (at < bytes.size()) {
        Part p;
        uint32_t headerSize = Get(bytes, at + 5, 2);
        if (uint8_t(bytes[at + 2]) == 0x7B) { /* the volume's integrity record */
            v.records++;
            at += headerSize;
            continue;
        }
        p.flags = uint16_t(Get(bytes, at + 3, 2));
        p.packedSize = Get(bytes, at + 7, 4);
        p.unpackedSize = Get(bytes, at + 11, 4);
        p.fileCrc = Get(bytes, at + 16, 4);
        p.fileTime = Get(bytes, at + 20, 4);
        p.attributes = Get(bytes, at + 28, 4);
        p.name = bytes.substr(at + 32, Get(bytes, at + 26, 2));
        v.parts.push_back(p);
        at += headerSize + p.packedSize;
    }
    EXPECT_EQ(at, bytes.size()) << "the last block runs past the end";
    return v;
}

struct Packing {
    const char *name;
    std::vector<std::string> options;
    bool solid, encrypted;
};

const Packing packings[] = {
    {"stored", {"-m0"}, false, false},
    {"compressed", {"-m3"}, false, false},
    {"solid", {"-m5", "-s"}, true, false},
    {"encrypted", {"-m1", "--password-file", "pw"}, false, true},
    {"solid encrypted", {"-m5", "-s", "--password-file", "pw"}, true, true},
};

/*
 * Checks what readers rely on: every volume has the volume flag (and the
 * solid flag as the archive), the comment is in the first only, a volume ends
 * only with a part that continues, the next begins with its continuation,
 * and every part of an entry carries the whole file's size, CRC, time and
 * attributes. Returns the number of parts of each entry.
 */
std::map<std::string, int> CheckVolumes(const std::vector<std::string> &files, const Packing &p, uint64_t limit,
                                        uint32_t commentSize)
{
    std::map<std::string, int> parts;
    const Part *open = nullptr; /* the part the previous volume ended with */
    std::vector<Volume> volumes;
    volumes.reserve(files.size());
    for (size_t i = 0; i < files.size(); i++) {
        std::string bytes = ReadFile(files[i]);
        EXPECT_LE(bytes.size(), limit) << files[i];
        volumes.push_back(Walk(bytes, 0));
        const Volume &v = volumes.back();
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(v.mainFlags, (p.solid ? 0x0049 : 0x0041) | (i == 0 && commentSize ? 0x0002 : 0))
            << "volume, solid, comment, a record follows";
        EXPECT_EQ(v.commentSize, i == 0 ? commentSize : 0u) << "the comment is in the first volume only";
        EXPECT_EQ(v.records, 1) << "each volume has its integrity record";
        EXPECT_FALSE(v.parts.empty());
        for (size_t k = 0; k < v.parts.size(); k++) {
            const Part &part = v.parts[k];
            bool first = k == 0 && open;
            bool last = k + 1 == v.parts.size() && i + 1 < files.size();
            EXPECT_EQ(part.flags & 0x0001, first ? 0x0001 : 0) << part.name;
            EXPECT_EQ(part.flags & 0x0002, last ? 0x0002 : 0) << part.name;
            if (first) {
                EXPECT_EQ(part.name, open->name);
                EXPECT_EQ(part.unpackedSize, open->unpackedSize);
                EXPECT_EQ(part.fileCrc, open->fileCrc);
                EXPECT_EQ(part.fileTime, open->fileTime);
                EXPECT_EQ(part.attributes, open->attributes);
                EXPECT_EQ(part.flags & 0x0014, open->flags & 0x0014);
            }
            if (part.packedSize && p.encrypted) {
                EXPECT_EQ(part.packedSize % 16, 0u) << part.name;
            }
            if ((part.flags & 0x0003) != 0) {
                EXPECT_GT(part.packedSize, 0u) << part.name;
            }
            parts[part.name]++;
        }
        open = v.parts.empty() ? nullptr : &v.parts.back();
    }
    return parts;
}

/* Packs tree into x.qel, x.q00, ... in exactly count volumes (with pw as
   the comment): the volume size, returned, comes from the size of the
   archive made without -v. */
uint64_t MakeSplit(const TempDir &t, const std::vector<std::string> &options, int count)
{
    std::vector<std::string> add{"a"};
    add.insert(add.end(), options.begin(), options.end());
    std::vector<std::string> whole = add;
    whole.insert(whole.end(), {"whole.qel", "tree"});
    EXPECT_EQ(RunQel(whole, t.path()).exitCode, 0);
    struct stat info;
    EXPECT_EQ(stat((t / "whole.qel").c_str(), &info), 0);
    uint64_t limit = uint64_t(info.st_size) / count + 400;
    add.insert(add.end(), {"-z", "pw", "-v", std::to_string(limit), "x.qel", "tree"});
    RunResult made = RunQel(add, t.path());
    EXPECT_EQ(made.exitCode, 0) << made.out;
    return limit;
}

/*
 * Every packing split into 2, 3 and 20 volumes: exactly that many come out;
 * qel t passes and qel x gives the tree back.
 */
TEST(Volumes, SplitArchivesComeBackExactly)
{
    for (const Packing &p : packings) {
        for (int count : {2, 3, 20}) {
            SCOPED_TRACE(std::string(p.name) + " into " + std::to_string(count));
            TempDir t;
            MakeTree(t);
            uint64_t limit = MakeSplit(t, p.options, count);
            struct stat info;

            std::vector<std::string> files;
            for (int i = 0; i < count; i++)
                files.push_back(t / VolumeName("x.qel", i));
            for (const std::string &f : files)
                ASSERT_EQ(stat(f.c_str(), &info), 0) << f;
            EXPECT_NE(stat((t / VolumeName("x.qel", count)).c_str(), &info), 0) << "one volume too many";

            std::map<std::string, int> parts = CheckVolumes(files, p, limit, ReadFile(t / "pw").size());

            int most = 0, once = 0;
            for (const auto &entry : parts) {
                most = entry.second > most ? entry.second : most;
                once += entry.second == 2;
            }
            EXPECT_GE(most, count >= 3 ? 3 : 2) << "an entry runs over several volumes";
            if (count == 20) {
                EXPECT_GE(once, 1) << "and one over a single boundary";
            }

            std::vector<std::string> test{"t"}, extract{"x", "-o", "out"};
            if (p.encrypted) {
                test.insert(test.end(), {"--password-file", "pw"});
                extract.insert(extract.end(), {"--password-file", "pw"});
            }
            test.push_back("x.qel");
            extract.push_back("x.qel");
            RunResult tested = RunQel(test, t.path());
            EXPECT_EQ(tested.exitCode, 0) << tested.out;
            RunResult extracted = RunQel(extract, t.path());
            ASSERT_EQ(extracted.exitCode, 0) << extracted.out;
            ExpectSameTree(t / "tree", t / "out/tree");
        }
    }
}

/*
 * Entries whose packed data outgrows memory wait in a scratch file beside
 * the archive: noise that is stored after all (it is read again), text
 * compressed in one stream, enciphered, split over volumes. They come back
 * whole, and no scratch file is left behind.
 */
TEST(Volumes, LargeEntriesStreamThroughAScratchFile)
{
    const Packing large[] = {
        {"compressed", {"-m1"}, false, false},
        {"solid encrypted", {"-m1", "-s", "--password-file", "pw"}, true, true},
    };
    for (const Packing &p : large) {
        SCOPED_TRACE(p.name);
        TempDir t;
        MakeFolders(t / "tree");
        std::string text;
        for (int i = 0; text.size() < 3000000; i++)
            text += "entry " + std::to_string(i * 7919 % 100003) + " of a long list\n";
        WriteFile(t / "tree/list.txt", text);
        WriteFile(t / "tree/noise.bin", Noise(2500000, 2463534242u));
        WriteFile(t / "pw", "volume secret\n");
        uint64_t limit = MakeSplit(t, p.options, 3);
        std::vector<std::string> files;
        for (int i = 0; i < 3; i++)
            files.push_back(t / VolumeName("x.qel", i));
        std::map<std::string, int> parts = CheckVolumes(files, p, limit, ReadFile(t / "pw").size());
        EXPECT_GE(parts["tree\\noise.bin"], 2);
        std::vector<std::string> extract{"x", "-o", "out"};
        if (p.encrypted)
            extract.insert(extract.end(), {"--password-file", "pw"});
        extract.push_back("x.qel");
        RunResult extracted = RunQel(extract, t.path());
        ASSERT_EQ(extracted.exitCode, 0) << extracted.out;
        ExpectSameTree(t / "tree", t / "out/tree");
        for (const std::string &name : TreeOf(t.path()))
            EXPECT_EQ(name.find(".qel-"), std::string::npos) << name;
    }
}

/*
 * A volume that would end between entries (after folders that fill it up)
 * ends inside the data before them instead: its last byte, or last block
 * when encrypted, begins the next volume, followed by the folders.
 */
TEST(Volumes, AVolumeNeverEndsBetweenEntries)
{
    struct Case {
        const Packing &packing;
        uint32_t lastPart; /* the packed bytes a.bin keeps for the next volume */
    } cases[] = {{packings[0], 1}, {packings[3], 16}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.packing.name);
        TempDir t;
        /* 43 (marker, main header, record) + "cut\a.bin" 41 + 860 (864
           enciphered) leave room for the empty folder "cut\b" (37) but not
           for "cut\c" (37) in 1000 bytes ("cut", which holds entries, is
           left out) */
        MakeFolders(t / "cut/b");
        MakeFolders(t / "cut/c");
        WriteFile(t / "cut/a.bin", Noise(860, 12345u));
        WriteFile(t / "cut/d.bin", Noise(500, 54321u));
        WriteFile(t / "pw", "volume secret\n");
        std::vector<std::string> add{"a", "-m0"};
        if (c.packing.encrypted)
            add.insert(add.end(), {"--password-file", "pw"});
        add.insert(add.end(), {"-v", "1000", "x.qel", "cut"});
        RunResult made = RunQel(add, t.path());
        ASSERT_EQ(made.exitCode, 0) << made.out;
        std::map<std::string, int> parts = CheckVolumes({t / "x.qel", t / "x.q00"}, c.packing, 1000, 0);
        EXPECT_EQ(parts["cut\\a.bin"], 2);
        Volume second = Walk(ReadFile(t / "x.q00"), 0);
        ASSERT_EQ(second.parts.size(), 4u);
        EXPECT_EQ(second.parts[0].packedSize, c.lastPart);
        EXPECT_EQ(second.parts[1].name, "cut\\b");
        EXPECT_EQ(second.parts[2].name, "cut\\c");
        EXPECT_EQ(second.parts[3].name, "cut\\d.bin");
        RunResult extracted = RunQel({"x", "-o", "out", "--password-file", "pw", "x.qel"}, t.path());
        ASSERT_EQ(extracted.exitCode, 0) << extracted.out;
        ExpectSameTree(t / "cut", t / "out/cut");
    }
}

/*
 * Many volume sizes over a tree of small entries, folders and empty files
 * among them, so that volumes end at every kind of place: each set is well
 * formed and tests intact, or, when a run of entries without data cannot
 * end a volume, refused as a whole.
 */
TEST(Volumes, AnySizeGivesWellFormedVolumes)
{
    TempDir t;
    uint32_t seed = 7;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    for (int i = 0; i < 40; i++) {
        std::string name = t / ("small/" + std::to_string(i % 5) + "/n" + std::to_string(i));
        MakeFolders(t / ("small/" + std::to_string(i % 5)));
        switch (next(4)) {
        case 0: MakeFolders(name); break;
        case 1: WriteFile(name, std::string(next(3), 'e')); break;
        case 2: WriteFile(name, Noise(1 + next(40), seed)); break;
        default: WriteFile(name, Noise(200 + next(3000), seed)); break;
        }
    }
    WriteFile(t / "pw", "volume secret\n");
    int made = 0;
    for (const Packing &p : packings) {
        for (int round = 0; round < 12; round++) {
            uint64_t limit = 120 + next(round < 6 ? 400 : 6000);
            SCOPED_TRACE(std::string(p.name) + " in volumes of " + std::to_string(limit));
            TempDir out;
            std::vector<std::string> add{"a"};
            add.insert(add.end(), p.options.begin(), p.options.end());
            add.insert(add.end(), {"-v", std::to_string(limit), out / "x.qel", "small"});
            RunResult packed = RunQel(add, t.path());
            if (packed.exitCode == 1 && packed.out.find("no volume can end before") != std::string::npos) {
                EXPECT_EQ(TreeOf(out.path()), std::vector<std::string>{}) << "nothing is left of a refused run";
                continue;
            }
            ASSERT_EQ(packed.exitCode, 0) << packed.out;
            std::vector<std::string> files;
            for (int k = 0; k < 1000; k++) {
                struct stat info;
                std::string f = out / VolumeName("x.qel", k);
                if (stat(f.c_str(), &info) != 0)
                    break;
                files.push_back(f);
            }
            EXPECT_EQ(files.size(), TreeOf(out.path()).size());
            CheckVolumes(files, p, limit, 0);
            RunResult tested = RunQel({"t", "--password-file", t / "pw", out / "x.qel"}, t.path());
            EXPECT_EQ(tested.exitCode, 0) << tested.out;
            made++;
        }
    }
    EXPECT_GT(made, 30) << "most sizes can be written";
}

/* qel l follows the volumes: a line per part, marked, and each file counted once. */
TEST(Volumes, ListingFollowsTheVolumes)
{
    TempDir t;
    MakeTree(t);
    MakeSplit(t, {"-m3"}, 3);
    RunResult whole = RunQel({"l", "whole.qel"}, t.path());
    RunResult split = RunQel({"l", "x.qel"}, t.path());
    ASSERT_EQ(split.exitCode, 0) << split.out;
    EXPECT_NE(split.out.find("\nVolume x.q00\n"), std::string::npos) << split.out;
    EXPECT_NE(split.out.find("\nVolume x.q01\n"), std::string::npos) << split.out;
    EXPECT_NE(split.out.find("tree\\sub\\big.bin  [split, part 1]\n"), std::string::npos) << split.out;
    EXPECT_NE(split.out.find("tree\\sub\\big.bin  [continued, split, part 2]\n"), std::string::npos) << split.out;
    EXPECT_NE(split.out.find("tree\\sub\\big.bin  [continued, part 3]\n"), std::string::npos) << split.out;
    /* a part has no ratio of its own */
    size_t part = split.out.find("[split, part 1]");
    ASSERT_NE(part, std::string::npos);
    std::string line = split.out.substr(split.out.rfind('\n', part) + 1, part - split.out.rfind('\n', part) - 1);
    EXPECT_NE(line.find("    -- "), std::string::npos) << line;
    /* the total's unpacked size is the unsplit archive's, each file counted once */
    std::string total = whole.out.substr(whole.out.rfind('\n', whole.out.size() - 2) + 1);
    std::string splitTotal = split.out.substr(split.out.rfind('\n', split.out.size() - 2) + 1);
    EXPECT_EQ(splitTotal.substr(0, 10), total.substr(0, 10)) << splitTotal << total;
    EXPECT_NE(splitTotal.find(" 6 files, 1 folder, 3 volumes\n"), std::string::npos) << splitTotal;
}

/* A split entry that is not selected is passed over part by part, and the
   entries after it, in later volumes, are extracted. */
TEST(Volumes, ASkippedSplitEntryLeavesTheLaterOnesIntact)
{
    for (const Packing &p : {packings[0], packings[3]}) {
        SCOPED_TRACE(p.name);
        TempDir t;
        MakeTree(t);
        MakeSplit(t, p.options, 3);
        std::vector<std::string> extract{"x", "-o", "out", "--password-file", "pw", "x.qel",
                                         "tree\\sub\\mid.bin", "tree\\sub\\small.bin", "tree\\tiny"};
        RunResult extracted = RunQel(extract, t.path());
        ASSERT_EQ(extracted.exitCode, 0) << extracted.out;
        EXPECT_EQ(TreeOf(t / "out"), (std::vector<std::string>{"tree/", "tree/sub/", "tree/sub/mid.bin",
                                                               "tree/sub/small.bin", "tree/tiny"}));
        for (const char *name : {"tree/sub/mid.bin", "tree/sub/small.bin", "tree/tiny"})
            EXPECT_TRUE(ReadFile(t / name) == ReadFile(t / "out" + "/" + name)) << name;
    }
}

/*
 * On a terminal, a missing volume is asked for and the run goes on once it
 * is there; a wrong file in its place is reported each time it is opened.
 * Without a terminal, a missing volume ends the run with exit code 7.
 */
TEST(Volumes, AMissingOrWrongVolumeIsAskedFor)
{
    TempDir t;
    MakeTree(t);
    MakeSplit(t, {"-m5", "-s"}, 3);
    ASSERT_EQ(std::rename((t / "x.q00").c_str(), (t / "held").c_str()), 0);

    RunResult unattended = RunQel({"t", "x.qel"}, t.path());
    EXPECT_EQ(unattended.exitCode, 7) << unattended.out;
    EXPECT_NE(unattended.out.find("the next volume \"x.q00\" is missing"), std::string::npos) << unattended.out;

    auto wrong = [&] { WriteFile(t / "x.q00", "this is no volume\n"); };
    auto right = [&] { std::rename((t / "held").c_str(), (t / "x.q00").c_str()); };
    PtyResult asked = RunQelOnTerminal({"x", "-o", "out", "x.qel"}, t.path(),
                                       {{"put volume \"x.q00\" in place", "\r", wrong},
                                        {"put the right volume \"x.q00\" in place", "\r"},
                                        {"put the right volume \"x.q00\" in place", "\r", right}});
    ASSERT_TRUE(asked.stepsMet) << asked.out;
    EXPECT_EQ(asked.exitCode, 0) << asked.out;
    EXPECT_EQ(Count(asked.out, "is missing"), 1) << asked.out;
    EXPECT_EQ(Count(asked.out, "is not the next volume"), 2) << asked.out;
    ExpectSameTree(t / "tree", t / "out/tree");

    // A next volume that holds only its marker and main header (which
    // announces no record) continues nothing: exit code 7, and the volume
    // is named.
    std::string volume = qeltest::WithoutIntegrityRecord(ReadFile(t / "x.q00"));
    WriteFile(t / "x.q00", volume.substr(0, 7 + (uint8_t(volume[12]) | uint8_t(volume[13]) << 8)));
    RunResult headerOnly = RunQel({"t", "x.qel"}, t.path());
    EXPECT_EQ(headerOnly.exitCode, 7) << headerOnly.out;
    EXPECT_NE(headerOnly.out.find("\"x.q00\" holds no continuation of the archive"), std::string::npos)
        << headerOnly.out;
}

/* A split archive whose name has no dot, in a folder with one, would send the
   installer to a name made from the folder's dot: qel warns, and writes the
   volumes by the file's own name all the same. */
TEST(Volumes, WarnsOfADotInTheFolderOfANameWithout)
{
    TempDir t;
    MakeTree(t);
    MakeFolders(t / "with.dot");
    struct Case {
        const char *archive, *next;
        bool warned;
    } cases[] = {{"with.dot/setup", "with.dot/setup.q00", true}, {"with.dot/setup.exe", "with.dot/setup.q00", false}};
    for (const Case &c : cases) {
        RunResult made = RunQel({"a", "-m0", "-v", "64k", c.archive, "tree"}, t.path());
        EXPECT_EQ(made.exitCode, 0) << made.out;
        EXPECT_EQ(made.out.find("warning: the installer finds its next volume") != std::string::npos, c.warned)
            << c.archive << ": " << made.out;
        EXPECT_EQ(RunQel({"t", c.next}, t.path()).exitCode, 0) << c.next;
    }
    // Read through a relative folder with dots of its own, the volumes are
    // found by the name's rule, as they were written.
    MakeFolders(t / "elsewhere");
    ASSERT_EQ(RunQel({"a", "-m0", "-v", "64k", "plain", "tree"}, t.path()).exitCode, 0);
    for (const char *name : {"../plain", "../with.dot/../plain"}) {
        RunResult tested = RunQel({"t", name}, t / "elsewhere");
        EXPECT_EQ(tested.exitCode, 0) << name << ": " << tested.out;
    }
}

/* Sizes that cannot work are refused before anything is written, a run that
   fails leaves the files of an earlier one as they were, and a shorter run
   removes the later volumes of a longer one before it. */
TEST(Volumes, SizesAreCheckedAndEarlierVolumesReplaced)
{
    TempDir t;
    MakeTree(t);
    ASSERT_EQ(RunQel({"a", "-m0", "-v", "64K", "x.qel", "tree"}, t.path()).exitCode, 0);
    std::vector<std::string> first = TreeOf(t.path());
    std::vector<std::string> volumes{"x.q00", "x.q01", "x.qel"};
    for (const std::string &name : volumes) {
        ASSERT_TRUE(std::find(first.begin(), first.end(), name) != first.end()) << name;
        EXPECT_LE(ReadFile(t / name).size(), 65536u) << name;
    }

    struct Refusal {
        std::vector<std::string> options;
        const char *says;
    } refusals[] = {
        {{"-v", "80"}, "too small: each must hold at least"},
        {{"-v", "1k", "-z", "tree/sub/small.bin"}, "too small: the first must hold at least"},
        {{"-v", "0"}, "cannot read the volume size"},
        {{"-v", "12x"}, "cannot read the volume size"},
        {{"-v", "k"}, "cannot read the volume size"},
        {{"-v", "4096m"}, "too large"},
        {{"-v", "200"}, "but the names end at \"x.z99\" (1001 volumes): give -v"},
    };
    std::string before = ReadFile(t / "x.q01");
    for (const Refusal &r : refusals) {
        std::vector<std::string> add{"a"};
        add.insert(add.end(), r.options.begin(), r.options.end());
        add.insert(add.end(), {"x.qel", "tree"});
        RunResult refused = RunQel(add, t.path());
        EXPECT_EQ(refused.exitCode, 1) << r.says;
        EXPECT_NE(refused.out.find(r.says), std::string::npos) << refused.out;
        EXPECT_EQ(TreeOf(t.path()), first) << r.says;
    }
    EXPECT_TRUE(ReadFile(t / "x.q01") == before);

    /* 2048 bytes in a row of empty folders leave no data to end a volume in */
    for (int i = 0; i < 60; i++)
        MakeFolders(t / ("folders/empty folder " + std::to_string(i)));
    RunResult blocked = RunQel({"a", "-v", "2k", "x.qel", "folders", "tree"}, t.path());
    EXPECT_EQ(blocked.exitCode, 1) << blocked.out;
    EXPECT_NE(blocked.out.find("no volume can end before"), std::string::npos) << blocked.out;
    EXPECT_TRUE(ReadFile(t / "x.q01") == before);

    ASSERT_EQ(RunQel({"a", "-m0", "-v", "1m", "x.qel", "tree"}, t.path()).exitCode, 0);
    std::vector<std::string> now = TreeOf(t.path());
    EXPECT_TRUE(std::find(now.begin(), now.end(), "x.q00") == now.end()) << "the stale volumes are removed";
    EXPECT_TRUE(std::find(now.begin(), now.end(), "x.q01") == now.end());
    EXPECT_EQ(RunQel({"t", "x.qel"}, t.path()).exitCode, 0);
}

} // namespace
