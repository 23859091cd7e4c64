/*
 * Failures an installation meets (a wrong password typed or set by the
 * script or given to qel, a damaged or cut entry, a full disk), each with a
 * good older copy at the output name: the older copy survives, nothing
 * damaged lands under a real name, no temporary file stays, and the status
 * says what happened.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/headers.h"
#include "support/archive_builder.h"
#include "safety/safety_run.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;


const std::string older = "older copy, good\n";
const std::string bigText = Noise(200000, 7);

struct Case {
    const char *what;
    std::string packOptions;  /* for qel a, besides the files */
    std::string script;       /* the installer's main block lines, before Extract */
    std::string answers;      /* for the module; empty: run qel x instead */
    std::string toolOptions;  /* for qel x */
    int cutBytes;             /* bytes cut from the archive's end */
    int damageAt;             /* offset from the archive's end of a byte to flip; 0: none */
    bool smallDisk;           /* the destination is a 64 KiB file system */
    int status;
    bool fileNew;             /* file.txt holds the new content (else the older copy) */
    bool otherWritten;
};

const std::string typeWrong = "dialog Password\ntype 200 wrong\npress 1\ndialog WrongPassword\npress 1\n";

const Case cases[] = {
    {"typed wrong, then cancelled", "-m3 --password=SECRET", "", typeWrong + "dialog Password\npress 2\n", "", 0, 0, false,
     1, false, false},
    {"typed wrong, then right", "-m3 --password=SECRET", "", typeWrong + "dialog Password\ntype 200 SECRET\npress 1\n", "", 0,
     0, false, 0, true, true},
    {"set by the script wrong, then typed right", "-m3 -s --password=SECRET", "SetPassword wrong\n",
     "dialog WrongPassword\npress 1\ndialog Password\ntype 200 SECRET\npress 1\n", "", 0, 0, false, 0, true, true},
    {"set by the script wrong, then cancelled", "-m0 --password=SECRET", "SetPassword wrong\n",
     "dialog WrongPassword\npress 1\ndialog Password\npress 2\n", "", 0, 0, false, 1, false, false},
    {"qel x with a wrong password file", "-m3 --password=SECRET", "", "", "--password-file wrong.txt", 0, 0, false, 3, false,
     false},
    {"damaged compressed entry", "-m3", "", "dialog CrcError\npress 1\n", "", 0, 3000, false, 3, false, true},
    {"damaged compressed entry, qel x", "-m3", "", "", "", 0, 3000, false, 3, false, true},
    /* a run that cannot go on undoes what it installed */
    {"cut entry", "-m0", "", "dialog CrcError\npress 1\ndialog TruncatedArchive\npress 1\n", "", 5000, 0, false, 2,
     false, false},
    {"cut entry, qel x", "-m0", "", "", "", 5000, 0, false, 2, false, true},
    /* with the writer's integrity record the damage is found at the start */
    {"damaged, the record says so", "-m3", "", "", "", 0, 3000, false, 2, false, false},
    {"cut, the record says so", "-m0", "", "", "", 5000, 0, false, 2, false, false},
    {"full disk, stopped", "-m0", "", "dialog WriteError\npress 2\n", "", 0, 0, true, 5, false, false},
    {"full disk, skipped", "-m0", "", "dialog WriteError\npress 1\n", "", 0, 0, true, 5, false, false},
    {"full disk, qel x", "-m0", "", "", "", 0, 0, true, 5, false, true},
};

/* The shell command that runs the case in dir, in a namespace of its own
   with a small file system on the destination when the case asks for one;
   the result is left in dir's status, file and listing files. */
std::string CaseCommand(const Case &c, const std::string &dir)
{
    std::string run = c.answers.empty()
                          ? "'" + BuildDir() + "/bin/qel' x -y " + c.toolOptions + " -o dest archive.qel"
                          : "env HOME=. XDG_DATA_HOME=data XDG_CONFIG_HOME=config QEL_ANSWERS=answers.txt ./setup";
    std::string body = "cd '" + dir + "' && ";
    if (c.smallDisk)
        body += "mount -t tmpfs -o size=64k tmpfs dest && ";
    body += "printf %s '" + older + "' > dest/file.txt && { " + run +
            " >out.txt 2>&1; echo " + std::string(c.smallDisk ? "\\$?" : "$?") + " > status; } ; cat dest/file.txt > file.after; ls -A dest > listing";
    return c.smallDisk ? "unshare -m sh -c \"" + body + "\"" : body;
}

TEST(Failures, TheOlderCopySurvivesAndTheStatusSaysWhatHappened)
{
    bool moduleFits = ModuleFits();
    bool canMount = Shell("unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs /mnt' 2>/dev/null") == 0;
    int at = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = BuildDir() + "/safety-runs/failures/" + std::to_string(at++);
        if ((!c.answers.empty() && !moduleFits) || (c.smallDisk && !canMount))
            continue;
        fs::remove_all(dir);
        fs::create_directories(dir + "/payload");
        fs::create_directories(dir + "/dest");
        WriteFile(dir + "/payload/other.txt", "the other file\n");
        WriteFile(dir + "/payload/file.txt", bigText);
        WriteFile(dir + "/wrong.txt", "not the password\n");
        WriteFile(dir + "/script.txt", "Setup\n{\nSetDestination \"" + dir + "/dest\"\n" + c.script +
                                           "Include *.*\nExtract\n}\n");
        ASSERT_EQ(Shell("cd '" + dir + "/payload' && '" + BuildDir() + "/bin/qel' a " + c.packOptions +
                        " -z ../script.txt ../archive.qel other.txt file.txt >/dev/null 2>&1"),
                  0);
        std::string archive = ReadFile(dir + "/archive.qel");
        if (c.damageAt)
            archive[archive.size() - c.damageAt] ^= 0x55;
        archive.resize(archive.size() - c.cutBytes);
        /* the other damaged and cut cases reach the entries: as another
           writer's archive, without the integrity record */
        if ((c.damageAt || c.cutBytes) && std::string(c.what).find("the record says so") == std::string::npos)
            archive = qeltest::WithoutIntegrityRecord(archive);
        WriteFile(dir + "/archive.qel", archive);
        WriteFile(dir + "/setup", ReadFile(BuildDir() + "/bin/qelsfx") + archive);
        chmod((dir + "/setup").c_str(), 0755);
        WriteFile(dir + "/answers.txt", c.answers);
        Shell(CaseCommand(c, dir));
        EXPECT_EQ(ReadFile(dir + "/status"), std::to_string(c.status) + "\n") << ReadFile(dir + "/out.txt");
        EXPECT_EQ(ReadFile(dir + "/file.after"), c.fileNew ? bigText : older);
        std::string listing = ReadFile(dir + "/listing");
        EXPECT_EQ(listing, c.otherWritten ? "file.txt\nother.txt\n" : "file.txt\n") << "no temporary file stays";
    }
}

} // namespace

namespace {

/* A run that ends inside an entry (a write-error message nobody answers,
   or an interrupt while the file is being written) leaves no temporary
   file behind. */
TEST(Failures, AnUnansweredOrInterruptedRunLeavesNoTemporaryFile)
{
    if (!ModuleFits())
        GTEST_SKIP() << "no module small enough to carry an archive in this build";
    bool canMount = Shell("unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs /mnt' 2>/dev/null") == 0;
    struct {
        const char *what;
        bool smallDisk;
        int status;
    } cases[] = {
        {"unanswered", true, 254},
        {"interrupted", false, 128 + 15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.smallDisk && !canMount)
            continue;
        std::string dir = BuildDir() + "/safety-runs/interrupted-" + c.what;
        fs::remove_all(dir);
        fs::create_directories(dir + "/payload");
        fs::create_directories(dir + "/dest");
        ASSERT_EQ(Shell("head -c " + std::string(c.smallDisk ? "200000" : "300000000") + " /dev/urandom > '" + dir +
                        "/payload/file.txt'"),
                  0);
        WriteFile(dir + "/script.txt", "Setup\n{\nSetDestination \"" + dir + "/dest\"\nInclude *.*\nExtract\n}\n");
        ASSERT_EQ(Shell("cd '" + dir + "/payload' && '" + BuildDir() +
                        "/bin/qel' a -m0 -z ../script.txt ../archive.qel file.txt >/dev/null 2>&1"),
                  0);
        Shell("cat '" + BuildDir() + "/bin/qelsfx' '" + dir + "/archive.qel' > '" + dir + "/setup' && chmod +x '" + dir +
              "/setup' && rm -rf '" + dir + "/payload' '" + dir + "/archive.qel'");
        WriteFile(dir + "/answers.txt", "");
        /* stopped as soon as its temporary file is there, then told to end */
        std::string interrupt = "n=0; until ls -A dest | grep -q qel- || [ \\$n -gt 3000 ]; do sleep 0.01; "
                                "n=\\$((n+1)); done; "
                                "kill -STOP \\$p; kill -TERM \\$p; kill -CONT \\$p; ";
        Shell("cd '" + dir + "' && unshare -m sh -c \"" + (c.smallDisk ? "mount -t tmpfs -o size=64k tmpfs dest && " : "") +
              "{ env HOME=. QEL_ANSWERS=answers.txt ./setup --nodiskspace >out.txt 2>&1 & p=\\$!; " +
              (c.smallDisk ? "" : interrupt) + "wait \\$p; echo \\$? > status; }; ls -A dest > listing\"");
        EXPECT_EQ(ReadFile(dir + "/status"), std::to_string(c.status) + "\n") << ReadFile(dir + "/out.txt");
        EXPECT_EQ(ReadFile(dir + "/listing"), "");
        fs::remove_all(dir);
    }
}

} // namespace
