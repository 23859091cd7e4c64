#include "extract/driver_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "extract/extract.h"
#include "integrity/cipher.h"
#include "pack/compressor.h"
#include "run/fatal.h"
#include "run/host.h"

using namespace qeltest;

TEST_F(DriverTest, WritesSelectedEntriesWithTheirFoldersAndTimes)
{
    Entry readOnly = StoredFile("docs/guide.txt", "read me first\n");
    readOnly.attributes = 0x21;
    ArchiveBuilder archive;
    archive.Stub(4096).Add(StoredFile("readme.txt", "hello\n")).Add(readOnly).Add(StoredFile("empty", ""));
    AddIncludeMask("*.*");
    Extract(archive.Build());
    EXPECT_EQ(Read("readme.txt"), "hello\n");
    EXPECT_EQ(Read("docs/guide.txt"), "read me first\n");
    EXPECT_TRUE(Exists("empty"));
    EXPECT_EQ(Read("empty"), "");
    struct stat info;
    ASSERT_EQ(stat(Path("docs/guide.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0222, 0u);
    struct tm local;
    localtime_r(&info.st_mtime, &local);
    EXPECT_EQ(local.tm_year + 1900, 2025);
    EXPECT_EQ(local.tm_mon + 1, 3);
    EXPECT_EQ(local.tm_mday, 11);
    EXPECT_EQ(local.tm_hour, 14);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(Dialogs(), "");
    EXPECT_EQ(OutputStream, nullptr);
}

/* A stored entry encrypted: its packed bytes padded to whole blocks and
   enciphered with the password. A folder or an empty entry keeps its data. */
static Entry Encrypted(Entry entry, const char *password)
{
    Bytes data = entry.data;
    data.resize((data.size() + 15) / 16 * 16, 0);
    SetCipherKey(password);
    for (size_t at = 0; at < data.size(); at += 16)
        EncipherBlock(data.data() + at);
    entry.fileCrc = Crc32(entry.data);
    entry.unpackedSize = (uint32_t)entry.data.size();
    entry.data = data;
    entry.flags |= 0x0004;
    return entry;
}

static Entry EncryptedFile(const std::string &name, const std::string &text, const char *password)
{
    return Encrypted(StoredFile(name, text), password);
}

/*
 * The outcome for each kind of entry, non-solid and solid. The probe entry
 * is encrypted, so a password request shows that the driver did not skip
 * it; a stored entry after it shows whether the walk went on in step.
 */
TEST_F(DriverTest, EachKindOfEntryHasItsOutcome)
{
    Entry file = EncryptedFile("probe.txt", "probe data", "pw");
    Entry version29 = file;
    version29.unpackVersion = 29;
    Entry blocked = EncryptedFile("blocker/probe.txt", "probe data", "pw");
    Entry folder = Directory("probe.txt");
    Entry label = StoredFile("probe.txt", "");
    label.attributes = 0x08;
    Entry continued = file;
    continued.flags = 0x0001;

    struct Case {
        const char *kind;
        Entry probe;
        bool solid, selected;
        bool created, asked;
        int status;
        const char *dialogs;
        bool afterWritten;
    } cases[] = {
        {"file", file, false, true, true, true, 0, "", true},
        {"file", file, true, true, true, true, 0, "", true},
        {"version 29", version29, false, true, false, true, 1, "CannotCreate", true},
        {"version 29", version29, true, true, false, true, 1, "CannotCreate", true},
        {"cannot create", blocked, false, true, false, true, 1, "CannotCreate", true},
        {"cannot create", blocked, true, true, false, true, 1, "CannotCreate", true},
        {"file not selected", file, false, false, false, false, 0, "", true},
        {"file not selected", file, true, false, false, true, 0, "", true},
        {"directory", folder, false, true, true, true, 0, "", true},
        {"directory", folder, true, true, true, true, 0, "", true},
        {"directory not selected", folder, false, false, false, false, 0, "", true},
        {"directory not selected", folder, true, false, false, true, 0, "", true},
        {"volume label", label, false, true, false, true, 0, "", true},
        {"volume label", label, true, true, false, true, 0, "", true},
        {"volume label not selected", label, false, false, false, false, 0, "", true},
        {"volume label not selected", label, true, false, false, true, 0, "", true},
        {"continued part", continued, false, true, false, false, 0, "", true},
        {"continued part", continued, true, true, false, false, 0, "", false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.solid ? ", solid" : ", not solid"));
        TearDown();
        SetUp();
        ASSERT_TRUE(WriteFile(Path("blocker"), BytesOf("a file where a folder should be")));
        c.probe.flags |= 0x0004;
        testHost.passwordAnswers = {"pw"};
        ArchiveBuilder archive;
        archive.MainFlags(c.solid ? MAIN_SOLID : 0).Add(c.probe).Add(StoredFile("after.txt", "after"));
        AddIncludeMask(c.selected ? "*.*" : "after.txt");
        Extract(archive.Build());
        EXPECT_EQ(Exists("probe.txt") || Exists("blocker/probe.txt"), c.created);
        if (c.created) {
            EXPECT_EQ(IsFolder("probe.txt"), c.probe.attributes == 0x10);
        }
        if (c.created && c.probe.attributes != 0x10) {
            EXPECT_EQ(Read("probe.txt"), "probe data");
        }
        EXPECT_EQ(testHost.passwordRequests > 0, c.asked);
        EXPECT_EQ(exitStatus, c.status);
        EXPECT_EQ(Dialogs(), c.dialogs);
        EXPECT_EQ(Exists("after.txt"), c.afterWritten);
        if (c.afterWritten) {
            EXPECT_EQ(Read("after.txt"), "after");
        }
    }
}

TEST_F(DriverTest, DirectoriesAreCreatedWithTheirParentsAndAnExistingOneIsNoFailure)
{
    Entry deep = Directory("a/b/c");
    deep.attributes = 0x11;
    ArchiveBuilder archive;
    archive.Add(deep).Add(Directory("a"));
    AddIncludeMask("*");
    Extract(archive.Build());
    EXPECT_TRUE(IsFolder("a/b/c"));
    struct stat info;
    ASSERT_EQ(stat(Path("a/b/c").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0222, 0u);
    EXPECT_EQ(exitStatus, 0);
    chmod(Path("a/b/c").c_str(), 0755);

    ExtractFiles(); /* a second run starts again at the first entry */
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(Dialogs(), "");
}

TEST_F(DriverTest, AnExistingReadOnlyFileIsReplacedAndGetsTheStoredAttributes)
{
    ASSERT_TRUE(WriteFile(Path("ro.txt"), BytesOf("old contents, longer than the new")));
    chmod(Path("ro.txt").c_str(), 0444);
    Entry entry = StoredFile("ro.txt", "new");
    entry.attributes = 0x21;
    ArchiveBuilder archive;
    archive.Add(entry);
    AddIncludeMask("*.*");
    Extract(archive.Build());
    EXPECT_EQ(Read("ro.txt"), "new");
    struct stat info;
    ASSERT_EQ(stat(Path("ro.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0222, 0u);
    EXPECT_EQ(exitStatus, 0);
}

TEST_F(DriverTest, DamagedArchivesAreReportedAndTheRestExtracted)
{
    struct Case {
        const char *what;
        Entry damaged;
        size_t dropLast;
        int status;
        const char *dialogs;
    } cases[] = {
        {"wrong header check", [] { Entry e = StoredFile("bad.txt", "x"); e.badCheck = true; return e; }(), 0, 2,
         "HeaderError"},
        /* the damage's status stays, whatever failed with it */
        {"long name", StoredFile(std::string(300, 'n'), "x"), 0, 2, "HeaderError,PathTooLong"},
        {"wrong data", [] { Entry e = StoredFile("bad.txt", "x"); e.fileCrc = 1; return e; }(), 0, 3, "CrcError"},
        {"truncated", StoredFile("bad.txt", "cut short"), 4, 2, "CrcError,TruncatedArchive"},
    };
    /* an older copy at the name of a damaged entry stays as it was */
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_TRUE(WriteFile(Path("bad.txt"), BytesOf("older copy")));
        ArchiveBuilder archive;
        archive.Add(StoredFile("good.txt", "good")).Add(c.damaged);
        AddIncludeMask("*.*");
        Extract(archive.Truncated(c.dropLast));
        EXPECT_EQ(Read("good.txt"), "good");
        EXPECT_EQ(exitStatus, c.status);
        EXPECT_EQ(Dialogs(), c.dialogs);
        if (c.status >= 2) {
            EXPECT_EQ(Read("bad.txt"), c.damaged.badCheck ? "x" : "older copy");
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dest), {}), 2) << "no temporary file is left";
    }
}

TEST_F(DriverTest, TheLastFailureSetsTheStatus)
{
    Entry badData = StoredFile("crc.txt", "x");
    badData.fileCrc = 1;
    Entry refused = StoredFile("v29.txt", "y");
    refused.unpackVersion = 29;
    for (bool crcFirst : {true, false}) {
        SCOPED_TRACE(crcFirst);
        TearDown();
        SetUp();
        ArchiveBuilder archive;
        if (crcFirst)
            archive.Add(badData).Add(refused);
        else
            archive.Add(refused).Add(badData);
        AddIncludeMask("*.*");
        Extract(archive.Build());
        EXPECT_EQ(exitStatus, crcFirst ? 1 : 3);
        EXPECT_FALSE(Exists("v29.txt"));
    }
}

/* Entry names come from outside: a plain relative name stays inside the
   destination, anything else is refused; a refused entry of a solid
   archive is still decoded. */
TEST_F(DriverTest, NamesAreConfinedToTheDestinationOrRefused)
{
    struct Case {
        Entry entry;
        const char *written; /* relative to the destination, or null */
        const char *dialogs;
    } cases[] = {
        {StoredFile("../evil.txt", "e"), nullptr, "UnsafeName"},
        {StoredFile("a\\..\\..\\evil.txt", "e"), nullptr, "UnsafeName"},
        {StoredFile("a/.../evil.txt", "e"), nullptr, "UnsafeName"},
        {Directory("..\\evil"), nullptr, "UnsafeName"},
        {StoredFile("C:\\abs.txt", "e"), nullptr, "UnsafeName"},
        {StoredFile("/root/abs.txt", "e"), nullptr, "UnsafeName"},
        {StoredFile("\\\\server\\share.txt", "e"), nullptr, "UnsafeName"},
        {Directory("D:\\folder"), nullptr, "UnsafeName"},
        {StoredFile(std::string("ok\0..\\..\\evil.txt", 17), "e"), nullptr, "UnsafeName"},
        {StoredFile("plain\\name.txt", "e"), "plain/name.txt", ""},
    };
    std::string outside = dest + "-outside";
    std::filesystem::create_directories(outside);
    for (Case &c : cases) {
        for (bool solid : {false, true}) {
            SCOPED_TRACE(c.entry.name + (solid ? ", solid" : ""));
            TearDown();
            SetUp();
            std::filesystem::create_directories(Path("dest"));
            SetDestination(Path("dest"));
            Entry probe = Encrypted(c.entry, "pw");
            testHost.passwordAnswers = {"pw"};
            ArchiveBuilder archive;
            archive.MainFlags(solid ? MAIN_SOLID : 0).Add(probe).Add(StoredFile("after.txt", "after"));
            AddIncludeMask("*.*");
            Extract(archive.Build());
            EXPECT_FALSE(Exists("evil.txt"));
            EXPECT_FALSE(Exists("evil"));
            EXPECT_EQ(Dialogs(), c.dialogs);
            EXPECT_EQ(exitStatus, c.written ? 0 : 1);
            if (c.written) {
                EXPECT_TRUE(Exists(std::string("dest/") + c.written));
            }
            EXPECT_EQ(testHost.passwordRequests, 1); /* decoded or refused, never skipped unseen */
            EXPECT_EQ(Read("dest/after.txt"), "after");
        }
    }
    std::filesystem::remove_all(outside);
}

/* Paths that do not fit are refused; a stored entry whose data is shorter
   than its size (2 GiB here) fails its check, although its CRC is that of
   the bytes there are, and is not kept. */
TEST_F(DriverTest, OutputPathsThatDoNotFitAreRefusedAndShortDataFails)
{
    std::string name(259 - strlen(destinationFolder), 'n');
    Entry fits = StoredFile(name.substr(0, name.size() - 5) + "/fits", "f");
    Entry tooLong = StoredFile(name + "x", "x");
    Entry tooLongFolder = Directory(name + "/d");
    Entry huge = StoredFile("huge.bin", "h");
    huge.unpackedSize = 0x80000000u;
    ArchiveBuilder archive;
    archive.Add(fits).Add(tooLong).Add(tooLongFolder).Add(huge).Add(StoredFile("after.txt", "after"));
    AddIncludeMask("*");
    Extract(archive.Build());
    EXPECT_EQ(Read(fits.name), "f");
    EXPECT_FALSE(Exists("huge.bin"));
    EXPECT_EQ(Dialogs(), "PathTooLong,PathTooLong,CrcError");
    EXPECT_EQ(exitStatus, 3);
    EXPECT_EQ(Read("after.txt"), "after");
}

TEST_F(DriverTest, TestModeChecksEveryEntryAndCreatesNothing)
{
    Entry bad = StoredFile("docs/bad.txt", "b");
    bad.fileCrc = 7;
    for (bool solid : {false, true}) {
        SCOPED_TRACE(solid);
        TearDown();
        SetUp();
        ArchiveBuilder archive;
        archive.MainFlags(solid ? MAIN_SOLID : 0)
            .Add(StoredFile("good.txt", "g"))
            .Add(Directory("docs"))
            .Add(bad)
            .Add(StoredFile("skipped.txt", "s"));
        AddIncludeMask("*.txt");
        AddExcludeMask("skipped.txt");
        UseCheckingTestHost();
        Extract(archive.Build());
        EXPECT_TRUE(std::filesystem::is_empty(dest));
        EXPECT_EQ(Dialogs(), "CrcError");
        EXPECT_EQ(exitStatus, 3);
        EXPECT_EQ(packedStream.outputMode, OUTPUT_FILE);
    }
}

/*
 * The first encrypted entry proves a new password: a wrong one (typed or
 * set before) is reported as such, wiped and asked for again, and the entry
 * read again; Cancel skips every encrypted entry without asking again. An
 * older copy at an encrypted entry's name survives whatever goes wrong.
 */
TEST_F(DriverTest, AWrongPasswordIsAskedForAgainAndCancelSkipsTheEncryptedEntries)
{
    struct Case {
        const char *what;
        const char *preset; /* SetPassword's, or the tool's */
        std::vector<std::string> answers;
        int requests;
        int status;
        const char *dialogs;
    } cases[] = {
        {"right", "", {"secret"}, 1, 0, ""},
        {"right, set before", "secret", {}, 0, 0, ""},
        {"wrong, then right", "", {"wrong", "secret"}, 2, 0, "WrongPassword"},
        {"wrong set before, then right", "wrong", {"secret"}, 1, 0, "WrongPassword"},
        {"wrong, then cancel", "", {"wrong"}, 2, 1, "WrongPassword"},
        {"cancel", "", {}, 1, 1, ""},
    };
    for (const Case &c : cases) {
        for (bool solid : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (solid ? ", solid" : ""));
            TearDown();
            SetUp();
            ASSERT_TRUE(WriteFile(Path("one.txt"), BytesOf("older copy")));
            ArchiveBuilder archive;
            archive.MainFlags(solid ? MAIN_SOLID : 0)
                .Add(EncryptedFile("one.txt", "the first secret text", "secret"))
                .Add(StoredFile("plain.txt", "plain"))
                .Add(EncryptedFile("two.txt", "second", "secret"));
            AddIncludeMask("*.*");
            strcpy(passwordBuffer, c.preset);
            testHost.passwordAnswers = c.answers;
            Extract(archive.Build());
            EXPECT_EQ(testHost.passwordRequests, c.requests);
            EXPECT_EQ(exitStatus, c.status);
            EXPECT_EQ(Dialogs(), c.dialogs);
            EXPECT_EQ(Read("one.txt"), c.status == 0 ? "the first secret text" : "older copy");
            EXPECT_EQ(Exists("two.txt"), c.status == 0);
            EXPECT_EQ(Read("plain.txt"), "plain");
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dest), {}), c.status == 0 ? 3 : 2);
        }
    }
}

TEST_F(DriverTest, OemNamesAreConvertedBeforeMatchingAndWriting)
{
    ArchiveBuilder archive;
    archive.Add(StoredFile("\x81" "ber.txt", "u")); /* u-umlaut in the OEM code page */
    AddIncludeMask("\xc3\xbc*.txt");                /* and in the module's UTF-8 */
    Extract(archive.Build());
    EXPECT_EQ(Read("\xc3\xbc" "ber.txt"), "u");
    EXPECT_STREQ(entryState.entryName, "\xc3\xbc" "ber.txt");
}

using DriverDeathTest = DriverTest;

TEST_F(DriverDeathTest, AnArchiveStreamGoneAfterAnEntryEndsTheRunWithCode2)
{
    Entry bad = StoredFile("bad.txt", "x");
    bad.fileCrc = 1;
    ArchiveBuilder archive;
    archive.Add(bad);
    AddIncludeMask("*.*");
    Open(archive.Build());
    testHost.onDialog = [](const std::string &) {
        fclose(ArchiveStream);
        ArchiveStream = nullptr;
    };
    EXPECT_EXIT(ExtractFiles(), ::testing::ExitedWithCode(EXIT_DAMAGED), "");
}

/* A write that fails (here: past the file-size limit) with a message that
   cannot be shown ends the run with code 5; no temporary file is left. */
TEST_F(DriverDeathTest, AWriteErrorWithoutItsDialogEndsTheRunWithCode5)
{
    ArchiveBuilder archive;
    archive.Add(StoredFile("full", std::string(40000, 'z')));
    AddIncludeMask("*");
    testHost.dialogResult = 0;
    Open(archive.Build());
    auto limited = [] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {20000, 20000};
        setrlimit(RLIMIT_FSIZE, &limit);
        ExtractFiles();
    };
    EXPECT_EXIT(limited(), ::testing::ExitedWithCode(EXIT_WRITE_ERROR), "");
    EXPECT_TRUE(std::filesystem::is_empty(dest));
}

/* A read of stored data that the stream reports as failed ends the run
   with code 2, and leaves no file behind. */
TEST_F(DriverDeathTest, AFailedStoredReadEndsTheRunWithCode2)
{
    Entry locked = EncryptedFile("locked.bin", std::string(65536, 'r'), "pw");
    ArchiveBuilder reading;
    reading.Add(locked);
    AddIncludeMask("*.*");
    Open(reading.Build());
    testHost.passwordAnswers = {"pw"};
    /* asked for the password, the archive's medium goes: reads now fail */
    testHost.onPassword = [this] {
        int unreadable = open(dest.c_str(), O_RDONLY | O_DIRECTORY);
        dup2(unreadable, fileno(ArchiveStream));
    };
    EXPECT_EXIT(ExtractFiles(), ::testing::ExitedWithCode(EXIT_DAMAGED), "^$");
    EXPECT_TRUE(std::filesystem::is_empty(dest));
}

/* A file whose writes fail (its descriptor gone), skipped from the write
   error's message, is not kept: the older copy stays and the walk goes on. */
TEST_F(DriverTest, AFileWhoseWritesFailIsNotKept)
{
    ASSERT_TRUE(WriteFile(Path("closing.txt"), BytesOf("older copy")));
    ArchiveBuilder archive;
    archive.Add(StoredFile("closing.txt", "new contents")).Add(StoredFile("after.txt", "after"));
    AddIncludeMask("*.*");
    Open(archive.Build());
    struct Closer {
        static int Create(char *path)
        {
            int created = CreateOutputFile(path);
            if (created == CREATED_FILE && strstr(path, "closing"))
                close(fileno(OutputStream));
            return created;
        }
    };
    CoreHost closing = *coreHost;
    closing.createOutput = Closer::Create;
    const CoreHost *saved = coreHost;
    coreHost = &closing;
    ExtractFiles();
    coreHost = saved;
    EXPECT_EQ(Read("closing.txt"), "older copy");
    EXPECT_EQ(Read("after.txt"), "after");
    EXPECT_EQ(Dialogs(), "WriteError");
    EXPECT_EQ(exitStatus, 5);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dest), {}), 2);
}

/* Compressed entries of one solid stream, each continuing the decoder state
   of the one before. */
static std::vector<Entry> SolidEntries(const std::vector<std::pair<std::string, std::string>> &files)
{
    qel::Compressor compressor(3);
    std::vector<Entry> entries;
    for (const auto &file : files) {
        Entry entry = StoredFile(file.first, file.second);
        entry.data = compressor.Compress((const uint8_t *)file.second.data(), file.second.size(), !entries.empty());
        entry.method = 0x33;
        entry.unpackedSize = (uint32_t)file.second.size();
        entry.fileCrc = Crc32(BytesOf(file.second));
        entry.flags = entries.empty() ? 0 : 0x0010;
        entries.push_back(entry);
    }
    return entries;
}

/* A solid archive of those entries. */
static Bytes SolidArchive(const std::vector<Entry> &entries)
{
    ArchiveBuilder archive;
    archive.MainFlags(MAIN_SOLID);
    for (const Entry &entry : entries)
        archive.Add(entry);
    return archive.Build();
}

/* Every entry of a solid archive passes through the decoder, whether it is
   written or not, so that the entries after it decode right. */
TEST_F(DriverTest, ASolidStreamStaysInStepThroughEntriesThatAreNotWritten)
{
    std::string text = "a line of text that repeats, a line of text that repeats\n";
    std::string first, middle, last;
    for (int i = 0; i < 200; i++) {
        first += std::to_string(i) + text;
        middle += text + std::to_string(i * 7);
        last += std::to_string(i * 3) + text + middle.substr(0, 20);
    }
    struct Case {
        const char *what;
        std::string middleName;
        uint8_t middleVersion;
        const char *dialogs;
        int status;
    } cases[] = {
        {"written", "middle.txt", 20, "", 0},
        {"not selected", "middle.doc", 20, "", 0},
        {"version refused", "middle.txt", 29, "CannotCreate", 1},
        {"unsafe name", "../middle.txt", 20, "UnsafeName", 1},
        {"cannot create", "blocker/middle.txt", 20, "CannotCreate", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_TRUE(WriteFile(Path("blocker"), BytesOf("not a folder")));
        std::vector<Entry> entries =
            SolidEntries({{"first.txt", first}, {c.middleName, middle}, {"last.txt", last}});
        entries[1].unpackVersion = c.middleVersion;
        AddIncludeMask("*.txt");
        Extract(SolidArchive(entries));
        EXPECT_EQ(Read("first.txt"), first);
        EXPECT_EQ(Read("last.txt"), last);
        EXPECT_EQ(Exists("middle.txt"), c.status == 0 && c.middleName == "middle.txt");
        EXPECT_EQ(Dialogs(), c.dialogs);
        EXPECT_EQ(exitStatus, c.status);
    }
}

/* An entry of a solid stream that claims 2 GiB or more and has the data
   of a few bytes is decoded until its data runs out, in rounds of the
   step loop's count, and fails its check; the stream is out of step after
   it, which the entry after it reports, and nothing overflows (the
   sanitizer tree shows it). */
TEST_F(DriverTest, ASolidEntryThatClaims2GiBFailsAndNothingOverflows)
{
    std::string text = "a line of text that repeats, a line of text that repeats\n";
    std::vector<Entry> entries = SolidEntries({{"first.txt", text + "1"}, {"huge.txt", text + "2"}, {"last.txt", text}});
    for (uint32_t size : {0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(size);
        TearDown();
        SetUp();
        entries[1].unpackedSize = size;
        AddIncludeMask("*.txt");
        Extract(SolidArchive(entries));
        EXPECT_EQ(Read("first.txt"), text + "1");
        EXPECT_FALSE(Exists("huge.txt"));
        EXPECT_FALSE(Exists("last.txt"));
        EXPECT_EQ(Dialogs(), "CrcError,CrcError");
        EXPECT_EQ(exitStatus, 3);
    }
}

/*
 * A folder or a volume label is passed over by its block, whatever data it
 * claims: data behind its header is not read as the next header, and a
 * packed size without the data flag (which would put its data before its
 * header) cannot send the walk back to read the same blocks for ever.
 */
TEST_F(DriverTest, FoldersAndVolumeLabelsArePassedOverByTheirBlocks)
{
    Entry folder = Directory("folder");
    Entry label = StoredFile("label", "");
    label.attributes = 0x08;
    struct Case {
        const char *what;
        Entry probe;
        bool dataFlag;
    } cases[] = {
        {"folder with data", folder, true},
        {"folder pointing back", folder, false},
        {"label with data", label, true},
        {"label pointing back", label, false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.dataFlag) {
            c.probe.data = BytesOf("not a header at all, but data behind one");
            c.probe.unpackedSize = 0;
        } else {
            /* its block starts after the marker, the main header and
               before.txt's block (7 + 13 + 48); its data would start at the
               main header */
            c.probe.rawFlags = true;
            c.probe.packedSize = (uint32_t)(7 + 13 + 48 + 32 + c.probe.name.size() - 7);
        }
        ArchiveBuilder archive;
        archive.Add(StoredFile("before.txt", "before")).Add(c.probe).Add(StoredFile("after.txt", "after"));
        AddIncludeMask("*.*");
        alarm(20); /* a walk that goes back ends the test here */
        Extract(archive.Build());
        alarm(0);
        EXPECT_EQ(Read("before.txt"), "before");
        EXPECT_EQ(Read("after.txt"), "after");
        EXPECT_EQ(Dialogs(), "");
        EXPECT_EQ(exitStatus, 0);
    }
}
