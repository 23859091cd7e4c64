/*
 * The statuses and messages the documents promise, met through the real
 * installer (a silent run with a log) and qel x: a damaged archive ends
 * with 2 whatever else failed with it, a silent run with no password to
 * give skips the encrypted files with 1, and a file of an unknown unpack
 * version is said to be left out (1) in both tools.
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



struct Outcome {
    int status;
    std::string said; /* the installer's log, or what qel x printed */
};

/* The archive through qel x (no terminal to ask on) or, joined to the
   module, a silent run of the installer with a log. */
Outcome RunBoth(const std::string &dir, const std::string &archive, bool module)
{
    fs::remove_all(dir + "/inst");
    if (!module) {
        WriteFile(dir + "/archive.qel", archive);
        int status = Shell("cd '" + dir + "' && '" + BuildDir() + "/bin/qel' x -y -o inst archive.qel >out.txt 2>&1 "
                           "</dev/null");
        return {status, ReadFile(dir + "/out.txt")};
    }
    WriteFile(dir + "/setup", ReadFile(BuildDir() + "/bin/qelsfx") + archive);
    chmod((dir + "/setup").c_str(), 0755);
    int status = Shell("cd '" + dir + "' && env -u QEL_ANSWERS HOME=. ./setup --silent --log log.txt >out.txt 2>&1 "
                       "</dev/null");
    return {status, ReadFile(dir + "/log.txt")};
}

TEST(Statuses, AsTheDocumentsSay)
{
    std::string dir = BuildDir() + "/safety-runs/statuses";
    fs::remove_all(dir);
    fs::create_directories(dir + "/payload");
    std::string script = "Setup\n{\nSetDestination \"" + dir + "/inst\"\nInclude *.*\nExtract\n}\n";
    std::string qel = "'" + BuildDir() + "/bin/qel'";

    /* a header that fails its check, and a file that fails its CRC */
    qeltest::Entry badHeader = StoredFile("header.txt", "header");
    badHeader.badCheck = true;
    qeltest::Entry badData = StoredFile("data.txt", "data");
    badData.fileCrc = 1;
    ArchiveBuilder damaged;
    damaged.WithComment(script).Add(badHeader).Add(badData).Add(StoredFile("good.txt", "good"));

    qeltest::Entry newer = StoredFile("newer.bin", "from a newer writer");
    newer.unpackVersion = 29;
    ArchiveBuilder unknown;
    unknown.WithComment(script).Add(newer).Add(StoredFile("good.txt", "good"));

    WriteFile(dir + "/payload/secret.txt", "secret");
    WriteFile(dir + "/script.txt", script);
    ASSERT_EQ(Shell("cd '" + dir + "/payload' && " + qel +
                    " a -q --password=pw -z ../script.txt ../encrypted.qel secret.txt >/dev/null 2>&1"),
              0);

    auto text = [](const ArchiveBuilder &a) {
        Bytes b = a.Build();
        return std::string(b.begin(), b.end());
    };
    struct {
        const char *what;
        std::string archive;
        int status;
        const char *toolSays, *logSays; /* what each tool says of it */
        bool goodInstalled;              /* the archive's good.txt */
    } cases[] = {
        {"damage and a CRC error", text(damaged), 2, "CRC error", "status 2", true},
        {"no password to give", ReadFile(dir + "/encrypted.qel"), 1, "is encrypted", "skipped (no password): ", false},
        {"an unknown unpack version", text(unknown), 1,
         "newer.bin: skipped, it is stored in a form this tool cannot read", "failed (cannot be created): ", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (bool module : {false, true}) {
            if (module && !ModuleFits())
                continue;
            Outcome run = RunBoth(dir, c.archive, module);
            EXPECT_EQ(run.status, c.status) << (module ? "installer: " : "qel x: ") << run.said;
            EXPECT_NE(run.said.find(module ? c.logSays : c.toolSays), std::string::npos) << run.said;
            /* the installer undoes a run that ends with 2: nothing stays */
            EXPECT_EQ(fs::exists(dir + "/inst/good.txt"), c.goodInstalled && !(module && c.status == 2))
                << "the rest is installed";
        }
    }
}

} // namespace
