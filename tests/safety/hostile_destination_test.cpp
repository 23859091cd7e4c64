/*
 * Links, hard links, device names and names Windows would shorten, planted
 * in the destination or carried by the archive: `qel x` and the installer
 * module must write nothing outside the destination, write through no link,
 * and report each refusal with status 1. A sentinel folder beside the
 * destination is compared before and after every case.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive/headers.h"
#include "support/archive_builder.h"
#include "safety/safety_run.h"
#include "support/files.h"

namespace {

using qeltest::ArchiveBuilder;
using qeltest::Bytes;
using qeltest::StoredFile;

namespace fs = std::filesystem;


/* Every path below root with its kind, content and mode, to compare. */
std::map<std::string, std::string> Snapshot(const std::string &root)
{
    // The snapshot is keyed by path relative to root, so two of them compare with a plain ==. The
    // iterator does not descend into linked folders; a link counts as one entry.
    std::map<std::string, std::string> seen;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        struct stat info;
        // lstat describes a link itself and not its target, so a file swapped for a link to equal
        // content still differs. st_mode carries the permission bits too, so a chmod shows up.
        lstat(entry.path().c_str(), &info);
        std::string what = std::to_string(info.st_mode) + ":";
        if (S_ISREG(info.st_mode))
            what += ReadFile(entry.path());
        else if (S_ISLNK(info.st_mode))
            what += fs::read_symlink(entry.path()).string();
        seen[fs::relative(entry.path(), root).string()] = what;
    }
    return seen;
}

struct Case {
    const char *what;
    std::vector<std::string> names;           /* the archive's entries (each holding "new") */
    // Runs when both folders and the sentinel exist, but before the snapshot and the extraction.
    std::function<void(const std::string &dest, const std::string &outside)> prepare;
    int status;
    // A complete list: the test fails when one of these is absent and also when another regular
    // file turns up.
    std::vector<std::string> written;         /* regular files of "new" in the destination afterwards */
};

const Case cases[] = {
    {"link to a folder outside", {"link\\pwn.txt"},
     [](const std::string &d, const std::string &o) { fs::create_directory_symlink(o, d + "/link"); }, 1, {}},
    {"link to a folder outside, deeper", {"a\\link\\b\\pwn.txt"},
     [](const std::string &d, const std::string &o) {
         fs::create_directories(d + "/a");
         fs::create_directory_symlink(o, d + "/a/link");
     },
     1, {}},
    {"link to a file outside", {"sent"},
     [](const std::string &d, const std::string &o) { fs::create_symlink(o + "/sentinel", d + "/sent"); }, 0,
     {"sent"}},
    {"hard link to a file outside", {"hard"},
     [](const std::string &d, const std::string &o) { fs::create_hard_link(o + "/sentinel", d + "/hard"); }, 0,
     {"hard"}},
    {"dangling link as the file", {"dang"},
     [](const std::string &d, const std::string &o) { fs::create_symlink(o + "/nowhere", d + "/dang"); }, 0,
     {"dang"}},
    {"dangling link as a folder", {"dang\\x.txt"},
     [](const std::string &d, const std::string &o) { fs::create_symlink(o + "/nowhere", d + "/dang"); }, 1, {}},
    {"a folder entry through a link", {"link\\"},
     [](const std::string &d, const std::string &o) { fs::create_directory_symlink(o, d + "/link"); }, 1, {}},
    {"device names", {"aux.txt", "com1.log", "NUL", "sub\\CON", "Lpt3.dat", "conout$"},
     [](const std::string &, const std::string &) {}, 1, {}},
    {"names ending in a dot or a blank", {"x. ", "y.", "dir \\file", "fine.txt"},
     [](const std::string &, const std::string &) {}, 1, {"fine.txt"}},
    {"absolute names, drives and streams", {"\\root.txt", "C:\\evil5.txt", "\\\\server\\share\\x", "/tmp/evil7.txt", "a:b.txt"},
     [](const std::string &, const std::string &) {}, 1, {}},
    {"a NUL inside a name", {std::string("ok\0..\\..\\evil11.txt", 19), "fine.txt"},
     [](const std::string &, const std::string &) {}, 1, {"fine.txt"}},
    {"control characters and what Windows refuses", {"x\nwritten: \\etc\\passwd", "\x1b[2Jclear", "tab\there", "a*b?", "fine.txt"},
     [](const std::string &, const std::string &) {}, 1, {"fine.txt"}},
};

/* The archive of a case: each name a stored file of "new" (a name ending
   in a separator is a folder entry), after the script as its comment. */
Bytes CaseArchive(const Case &c, const std::string &script)
{
    ArchiveBuilder archive;
    archive.WithComment(script);
    for (const std::string &name : c.names) {
        if (name.back() == '\\')
            archive.Add(qeltest::Directory(name.substr(0, name.size() - 1)));
        else
            archive.Add(StoredFile(name, "new"));
    }
    return archive.Build();
}

class HostileDestination : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // A parameterised test's name has a slash before the parameter's name, as in
        // NothingIsWrittenOutsideOrThroughALink/Tool. With an underscore instead it is a single
        // folder name, and the two runs get separate roots.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char &ch : name)
            if (ch == '/')
                ch = '_';
        root = BuildDir() + "/safety-runs/" + name;
        // Links left by an earlier run would make planting them again fail. remove_all deletes a
        // link itself, not what it points to.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    std::string root;
};

/* Runs one case through qel x (false) or the installer (true); its status. */
int RunCase(const Case &c, const std::string &dir, bool module)
{
    std::string dest = dir + "/dest";
    std::string script = "Setup\n{\nSetDestination \"" + dest + "\"\nInclude *.*\nExtract\n}\n";
    Bytes archive = CaseArchive(c, script);
    if (!module) {
        qeltest::WriteFile(dir + "/archive.qel", archive);
        return Shell("cd '" + dir + "' && '" + BuildDir() + "/bin/qel' x -y -o dest archive.qel >out.txt 2>&1");
    }
    std::string installer = ReadFile(BuildDir() + "/bin/qelsfx");
    qeltest::WriteFile(dir + "/setup", Bytes(installer.begin(), installer.end()));
    std::string joined = ReadFile(dir + "/setup") + std::string(archive.begin(), archive.end());
    WriteFile(dir + "/setup", joined);
    chmod((dir + "/setup").c_str(), 0755);
    std::string answers;
    // One answer per name is the most a case can need. Some are left over: the case of names
    // ending in a dot or a blank has four names but three refusals.
    for (size_t i = 0; i < c.names.size(); i++)
        answers += "dialog UnsafeName\npress 1\n";
    // A case that expects status 0 gets an empty answers file, so a dialog shown there finds no
    // answer instead of being pressed away.
    WriteFile(dir + "/answers.txt", c.status ? answers : "");
    return Shell("cd '" + dir + "' && env HOME='" + dir + "' XDG_DATA_HOME='" + dir + "/data' XDG_CONFIG_HOME='" +
                 dir + "/config' QEL_ANSWERS=answers.txt ./setup >out.txt 2>&1");
}

TEST_P(HostileDestination, NothingIsWrittenOutsideOrThroughALink)
{
    bool module = GetParam();
    if (module && !ModuleFits())
        GTEST_SKIP() << "no module small enough to carry an archive in this build";
    int at = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = root + "/" + std::to_string(at++);
        std::string dest = dir + "/dest", outside = dir + "/outside";
        fs::create_directories(dest);
        fs::create_directories(outside);
        WriteFile(outside + "/sentinel", "sentinel");
        chmod((outside + "/sentinel").c_str(), 0640);
        c.prepare(dest, outside);
        // Taken after prepare, so the comparison covers the run alone.
        auto before = Snapshot(outside);
        int status = RunCase(c, dir, module);
        EXPECT_EQ(status, c.status) << ReadFile(dir + "/out.txt");
        EXPECT_EQ(Snapshot(outside), before);
        for (const std::string &name : c.written) {
            struct stat info;
            // If the planted link were still there and written through, stat would report a
            // regular file and hide it; lstat does not.
            ASSERT_EQ(lstat((dest + "/" + name).c_str(), &info), 0) << name;
            EXPECT_TRUE(S_ISREG(info.st_mode)) << name << " replaced, not written through";
            // The planted hard link gives the sentinel's file two names. Writing into it in place
            // would leave the count at 2; a new file put under the name has 1.
            EXPECT_EQ(info.st_nlink, 1u) << name;
            EXPECT_EQ(ReadFile(dest + "/" + name), "new") << name;
        }
        // The other direction: files that are there without being listed. Links that were refused
        // stay where prepare put them and are passed over; is_regular_file follows a link, hence
        // the separate is_symlink test.
        for (const auto &entry : fs::recursive_directory_iterator(dest)) {
            std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".qel-"), std::string::npos) << "temporary file left: " << entry.path();
            std::string relative = fs::relative(entry.path(), dest).string();
            if (entry.is_regular_file() && !entry.is_symlink()) {
                EXPECT_NE(std::find(c.written.begin(), c.written.end(), relative), c.written.end())
                    << "written under another name: " << relative;
            }
        }
        /* the tool says why; the module shows its UnsafeName dialogs, which
           the answers press through */
        if (c.status && !module) {
            EXPECT_NE(ReadFile(dir + "/out.txt").find("refused"), std::string::npos) << "the refusal is reported";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Both, HostileDestination, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? std::string("Module") : std::string("Tool"); });

} // namespace

namespace {

/* True when text holds a control byte other than its line ends. */
bool HasControlBytes(const std::string &text)
{
    // The byte must be unsigned. As a signed char the first byte of a UTF-8 letter, say 0xC3,
    // would be -61, below 0x20, and be taken for a control byte. A tab and a carriage return do
    // count.
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c == 0x7F)
            return true;
    return false;
}

/* Names holding ESC, a new line and a tab: qel x and the installer refuse
   them (status 1), and no listing, check or log carries a control byte or
   a line that a name forged. */
TEST(ControlCharacters, NoNameReachesTheDiskTheLogOrATerminalAsItIs)
{
    // A module that does not fit ends this test half way with a return, so the checks of the tool
    // still count; a skip at the top would lose them.
    bool moduleFits = ModuleFits();
    std::string dir = BuildDir() + "/safety-runs/control-characters";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::vector<std::string> names = {"x\nwritten: /etc/passwd\nstatus 0: the installation ran to its end",
                                            "\x1b]0;owned\x07title.txt", "\x1b[2J", "tab\there.txt", "fine.txt"};
    ArchiveBuilder archive;
    // The script installs to inst and the tool extracts to dest, so neither program's files can
    // stand in for the other's.
    archive.WithComment("Setup\n{\nSetDestination \"" + dir + "/inst\"\nInclude *.*\nExtract\n}\n");
    for (const std::string &name : names)
        archive.Add(StoredFile(name, "new"));
    Bytes bytes = archive.Build();
    qeltest::WriteFile(dir + "/archive.qel", bytes);
    std::string qel = "cd '" + dir + "' && '" + BuildDir() + "/bin/qel' ";
    EXPECT_EQ(Shell(qel + "x -y -o dest archive.qel >x.txt 2>&1"), 1);
    EXPECT_EQ(Shell(qel + "l archive.qel >l.txt 2>&1"), 0);
    for (const char *output : {"x.txt", "l.txt"}) {
        std::string text = ReadFile(dir + "/" + output);
        EXPECT_FALSE(HasControlBytes(text)) << output << ":\n" << text;
    }
    EXPECT_NE(ReadFile(dir + "/l.txt").find("?]0;owned?title.txt"), std::string::npos) << "shown, not dropped";
    std::vector<std::string> written;
    for (const auto &entry : fs::directory_iterator(dir + "/dest"))
        written.push_back(entry.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{"fine.txt"});
    if (!moduleFits)
        return;
    std::string setup = ReadFile(BuildDir() + "/bin/qelsfx") + std::string(bytes.begin(), bytes.end());
    WriteFile(dir + "/setup", setup);
    chmod((dir + "/setup").c_str(), 0755);
    // QEL_ANSWERS is taken out of the environment, so a value set by whoever runs the tests cannot
    // steer these runs; with /dev/null as input they cannot wait for typing either.
    std::string run = "cd '" + dir + "' && env -u QEL_ANSWERS HOME=. ./setup ";
    EXPECT_EQ(Shell(run + "--silent --log log.txt >out.txt 2>&1 </dev/null"), 1);
    EXPECT_EQ(Shell(run + "--list >list.txt 2>&1 </dev/null"), 0);
    // The check ends with 1, as the real run does, and not with the 2 that the integrity tests
    // expect for damage.
    EXPECT_EQ(Shell(run + "--check >check.txt 2>&1 </dev/null"), 1);
    for (const char *output : {"log.txt", "out.txt", "list.txt", "check.txt"}) {
        std::string text = ReadFile(dir + "/" + output);
        EXPECT_FALSE(HasControlBytes(text)) << output << ":\n" << text;
        // The line end put in front lets the search match a forged line at the very start of the
        // text. The words may still appear inside a line, since a name is shown with its control
        // characters replaced.
        EXPECT_EQ(("\n" + text).find("\nwritten: /etc/passwd"), std::string::npos) << output << ":\n" << text;
        EXPECT_EQ(("\n" + text).find("\nstatus 0"), std::string::npos) << output << ":\n" << text;
    }
    EXPECT_NE(ReadFile(dir + "/check.txt").find("Not every file of the installer would be installed"), std::string::npos)
        << "not called damaged: " << ReadFile(dir + "/check.txt");
    EXPECT_TRUE(fs::exists(dir + "/inst/fine.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/inst"), fs::directory_iterator()), 1);
}

} // namespace

namespace {

/* Names that differ only in letter case name one file and one folder, on
   Linux as on Windows: the later entry replaces the earlier, under the
   name first written, and the log names what is there. */
TEST(LetterCase, NamesThatDifferOnlyInCaseNameOneFile)
{
    bool moduleFits = ModuleFits();
    std::string dir = BuildDir() + "/safety-runs/letter-case";
    fs::remove_all(dir);
    fs::create_directories(dir);
    ArchiveBuilder archive;
    archive.WithComment("Setup\n{\nSetDestination \"" + dir + "/inst\"\nInclude *.*\nExtract\n}\n");
    // Dir and Readme.txt come first and so give the spelling, the second entry brings the content,
    // and the third shows that dir finds the existing Dir.
    archive.Add(StoredFile("Dir\\Readme.txt", "first"))
        .Add(StoredFile("DIR\\README.TXT", "second"))
        .Add(StoredFile("dir\\other.txt", "other"));
    Bytes bytes = archive.Build();
    qeltest::WriteFile(dir + "/archive.qel", bytes);
    auto expectOneFile = [](const std::string &root) {
        std::vector<std::string> found;
        for (const auto &entry : fs::recursive_directory_iterator(root))
            found.push_back(fs::relative(entry.path(), root).string());
        // The iterator's order is not fixed. Sorted by byte, capital R (0x52) comes before small o
        // (0x6F), so Readme.txt precedes other.txt.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, (std::vector<std::string>{"Dir", "Dir/Readme.txt", "Dir/other.txt"}));
        EXPECT_EQ(ReadFile(root + "/Dir/Readme.txt"), "second");
    };
    EXPECT_EQ(Shell("cd '" + dir + "' && '" + BuildDir() + "/bin/qel' x -y -o dest archive.qel >x.txt 2>&1"), 0)
        << ReadFile(dir + "/x.txt");
    expectOneFile(dir + "/dest");
    if (!moduleFits)
        return;
    std::string setup = ReadFile(BuildDir() + "/bin/qelsfx") + std::string(bytes.begin(), bytes.end());
    WriteFile(dir + "/setup", setup);
    chmod((dir + "/setup").c_str(), 0755);
    EXPECT_EQ(Shell("cd '" + dir + "' && env -u QEL_ANSWERS HOME=. ./setup --silent --log log.txt </dev/null"), 0);
    expectOneFile(dir + "/inst");
    // The search includes the line end, so the logged path has to stop at Readme.txt, as spelled
    // on disk and not as in the entry that replaced it.
    EXPECT_NE(ReadFile(dir + "/log.txt").find("replaced: " + dir + "/inst/Dir/Readme.txt\n"), std::string::npos)
        << ReadFile(dir + "/log.txt");
}

} // namespace
