/*
 * Real runs of the Linux installer module over an installer split into
 * volumes by qel a --sfx -v: every packing comes back exactly, and a missing
 * or wrong next volume is asked for until the right one is in place.
 */
#include <gtest/gtest.h>

#include "support/archive_builder.h"
#include "support/files.h"
#include "archive/headers.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

long SizeOf(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? long(info.st_size) : -1;
}

const char password[] = "volsecret";

/* A sanitizer build's module is many times the shipped one, and every
   volume qel a --sfx -v makes would have to be as big: there the archive is
   split alone and the module joined to its first volume afterwards, which
   the module reads the same (it finds its archive behind itself). */
#ifdef QEL_SANITIZED
const bool joinAfterSplitting = true;
#else
const bool joinAfterSplitting = false;
#endif

/* The payload: text, noise large and small, a tiny file and a folder; large
   enough for 20 volumes that are each larger than the module, which counts
   toward the first, however the module's size changes. */
const std::vector<std::pair<std::string, std::string>> &Payload()
{
    static const std::vector<std::pair<std::string, std::string>> files = [] {
        long module = joinAfterSplitting ? 0 : SizeOf(std::string(QEL_BUILD_DIR) + "/bin/qelsfx");
        size_t big = size_t(std::max(1600000L, 20 * (module + 16384)));
        std::string text;
        for (int i = 0; i < 2000; i++)
            text += "line " + std::to_string(i % 41) + " of the notes\n";
        return std::vector<std::pair<std::string, std::string>>{
            {"notes.txt", text},
            {"data/big.bin", Noise(big, 2463534242u)},
            {"data/mid.bin", Noise(23000, 88675123u)},
            {"tiny", "t"},
        };
    }();
    return files;
}

/* A split installer in a folder of its own: setup (or setup.exe with the
   Windows module), setup.q00, ... */
struct SplitInstaller {
    std::string dir;
    std::string module = std::string(QEL_BUILD_DIR) + "/bin/qelsfx";
    std::string first = "setup";

    explicit SplitInstaller(const std::string &name) : dir(std::string(QEL_BUILD_DIR) + "/module-runs/" + name)
    {
        Shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "/payload/data'");
        for (const auto &file : Payload())
            WriteFile(dir + "/payload/" + file.first, file.second);
        WriteFile(dir + "/pw", std::string(password) + "\n");
    }

    /* qel a with the options, the script as the comment, the module joined
       (not to the measured build when it is joined afterwards). */
    int Pack(const std::string &options, const std::string &script, const std::string &output, bool measured = false)
    {
        WriteFile(dir + "/script.txt", script);
        bool alone = joinAfterSplitting && module == std::string(QEL_BUILD_DIR) + "/bin/qelsfx";
        bool joinAfter = alone && !measured;
        std::string pack = "cd '" + dir + "/payload' && '" + QEL_BUILD_DIR + "/bin/qel' a " + options +
                           " -z ../script.txt " + (alone ? "" : "--sfx '" + module + "' ") + "../" + output +
                           " notes.txt data tiny >/dev/null";
        if (joinAfter)
            pack += " && cd .. && cat '" + module + "' " + output + " > joined && mv joined " + output +
                    " && chmod +x " + output;
        return Shell(pack);
    }

    /* Packs into exactly count volumes: the size comes from an unsplit build,
       made once. */
    void Build(const std::string &options, const std::string &script, int count)
    {
        if (SizeOf(dir + "/whole") < 0) {
            ASSERT_EQ(Pack(options, script, "whole", true), 0);
        }
        long whole = SizeOf(dir + "/whole");
        ASSERT_GT(whole, 0);
        Shell("cd '" + dir + "' && rm -rf " + first + " setup.q* inst");
        ASSERT_EQ(Pack(options + " -v " + std::to_string(whole / count + 400), script, first), 0);
        ASSERT_GT(SizeOf(dir + "/" + Volume(count - 1)), 0) << count << " volumes";
        ASSERT_LT(SizeOf(dir + "/" + Volume(count)), 0) << "not more than " << count;
    }

    /* the first, then setup.q00, setup.q01, ... */
    std::string Volume(int index) const
    {
        if (index == 0)
            return first;
        int n = index - 1;
        return std::string("setup.q") + char('0' + n / 10 % 10) + char('0' + n % 10);
    }

    int Run(const std::string &answers)
    {
        WriteFile(dir + "/answers.txt", answers);
        return Shell("cd '" + dir + "' && env HOME='" + dir + "' XDG_DATA_HOME='" + dir + "/data' XDG_CONFIG_HOME='" +
                     dir + "/config' QEL_ANSWERS=answers.txt ./setup >out.txt 2>err.txt");
    }

    void ExpectInstalled()
    {
        for (const auto &file : Payload())
            EXPECT_TRUE(ReadFile(dir + "/inst/" + file.first) == file.second) << file.first;
    }
};

/* An appended archive is found only up to LAST_ARCHIVE_OFFSET (the
   sanitizer tree widens it for its big module). */
bool ModuleTooBig()
{
    long size = SizeOf(std::string(QEL_BUILD_DIR) + "/bin/qelsfx");
    return size < 0 || size > LAST_ARCHIVE_OFFSET;
}

std::string Script(bool encrypted)
{
    return std::string("Setup\n{\nSetDestination inst\n") + (encrypted ? "SetPassword " + std::string(password) + "\n" : "") +
           "Include *.*\nExtract\n}\n";
}

TEST(ModuleVolumes, EveryPackingComesBackFromItsVolumes)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    struct Packing {
        const char *name;
        const char *options;
        bool encrypted;
    };
    const Packing packings[] = {
        {"stored", "-m0", false},
        {"compressed", "-m3", false},
        {"solid", "-m5 -s", false},
        {"encrypted", "-m1 --password-file ../pw", true},
        {"solid-encrypted", "-m5 -s --password-file ../pw", true},
    };
    for (const Packing &p : packings) {
        SplitInstaller installer(std::string("volumes-") + p.name);
        for (int count : {2, 3, 20}) {
            SCOPED_TRACE(std::string(p.name) + " into " + std::to_string(count));
            installer.Build(p.options, Script(p.encrypted), count);
            EXPECT_EQ(installer.Run(""), 0) << ReadFile(installer.dir + "/err.txt");
            installer.ExpectInstalled();
            std::string said = ReadFile(installer.dir + "/out.txt") + ReadFile(installer.dir + "/err.txt");
            EXPECT_EQ(said.find(password), std::string::npos) << said;
        }
    }
}

#ifndef QEL_SANITIZED
/* The Windows module under Wine follows setup.exe into setup.q00, ...
   (the same module in every tree: only the native tree runs it) */
TEST(ModuleVolumes, WindowsModuleUnderWine)
{
    std::string windowsModule = QEL_WIN32_MODULE;
    if (SizeOf(windowsModule) < 0 || Shell("command -v wine >/dev/null && command -v Xvfb >/dev/null") != 0)
        GTEST_SKIP() << "needs the Windows build beside this one, wine and Xvfb";
    SplitInstaller installer("volumes-wine");
    installer.module = windowsModule;
    installer.first = "setup.exe";
    installer.Build("-m3", Script(false), 3);
    int code = Shell("cd '" + installer.dir + "' && bash '" QEL_WINE_RUN "' '" + QEL_BUILD_DIR +
                     "/module-runs/wineprefix-volumes' setup.exe >out.txt 2>err.txt");
    EXPECT_EQ(code, 0) << ReadFile(installer.dir + "/err.txt");
    installer.ExpectInstalled();
}
#endif

/* In a non-solid installer, a split entry that is not selected is passed over
   part by part, and the entries after it in the last volume are installed. */
TEST(ModuleVolumes, ASkippedSplitEntryLeavesTheLaterOnesIntact)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    SplitInstaller installer("volumes-skip");
    installer.Build("-m3", "Setup\n{\nSetDestination inst\nInclude data\\mid.bin\nInclude tiny\nExtract\n}\n", 3);
    EXPECT_EQ(installer.Run(""), 0) << ReadFile(installer.dir + "/err.txt");
    EXPECT_EQ(Shell("cd '" + installer.dir + "/inst' && test ! -e notes.txt && test ! -e data/big.bin"), 0);
    for (const auto &file : Payload()) {
        if (file.first == "data/mid.bin" || file.first == "tiny") {
            EXPECT_TRUE(ReadFile(installer.dir + "/inst/" + file.first) == file.second) << file.first;
        }
    }
}

/*
 * The second volume is missing, or a wrong file stands in its place: the
 * installer shows NextVolume or NotAVolume each time it looks, and goes on
 * once the right file is there. The script's blocks for those dialogs put it
 * there (through fix.sh) on the given showing, as a user would before OK.
 */
TEST(ModuleVolumes, AMissingOrWrongVolumeIsAskedForUntilItIsThere)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    struct Case {
        const char *name;
        const char *options;
        bool wrongFile;  /* else the volume is missing */
        int showings;    /* how often the dialog is answered before the file is right */
    };
    const Case cases[] = {
        {"missing", "-m3", false, 1},
        {"missing-twice-solid", "-m5 -s", false, 2},
        {"wrong", "-m3", true, 1},
        {"wrong-twice-stored", "-m0", true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SplitInstaller installer(std::string("volumes-ask-") + c.name);
        const char *dialog = c.wrongFile ? "NotAVolume" : "NextVolume";
        std::string script = Script(false) + dialog + ":$1\n{\nRunWait \"sh fix.sh\"\nCloseDialog\n}\n";
        installer.Build(c.options, script, 3);
        ASSERT_EQ(Shell("cd '" + installer.dir + "' && mv setup.q00 held.q00"), 0);
        if (c.wrongFile)
            WriteFile(installer.dir + "/setup.q00", "not a volume at all\n");
        WriteFile(installer.dir + "/fix.sh", "echo shown >> shown.txt\n"
                                             "[ $(wc -l < shown.txt) -ge " + std::to_string(c.showings) +
                                                 " ] && mv -f held.q00 setup.q00\n"
                                                 "exit 0\n");
        std::string answers;
        for (int i = 0; i < c.showings; i++)
            answers += std::string("dialog ") + dialog + "\npress 1\n";
        EXPECT_EQ(installer.Run(answers), 0) << ReadFile(installer.dir + "/err.txt");
        std::string shown;
        for (int i = 0; i < c.showings; i++)
            shown += "shown\n";
        EXPECT_EQ(ReadFile(installer.dir + "/shown.txt"), shown);
        installer.ExpectInstalled();
    }
}

/*
 * A volume change that cannot go on ends the run with exit code 7 and a
 * message box naming the volume: a next name that does not fit (the script
 * set the archive path to 257 characters without a dot), a next volume with
 * no file header, and a wrong or missing volume whose dialog cannot be shown
 * (every dialog level of the window system is taken by the script's own).
 */
TEST(ModuleVolumes, AVolumeChangeThatCannotGoOnEndsWith7)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    const std::string longArchive = "SetDestination \\" + std::string(200, 'b') + "\nSetArchivePath %%D" +
                                    std::string(55, 'a') + "\n";
    const std::string nested = "Setup\n{\nSetDestination inst\nInclude *.*\nOpenDialog Welcome\n}\n"
                               "Welcome:\n{\nOpenDialog Welcome\nExtract\n}\nWelcome:$2\n{\nAbort\n}\n";
    struct Case {
        const char *name;
        std::string script;
        const char *q00; /* "keep", "missing", "wrong" or "header only" */
        std::string says;
    } cases[] = {
        {"no-room", "Setup\n{\n" + longArchive + "SetDestination inst\nInclude *.*\nExtract\n}\n", "keep",
         "cannot name the volume that follows /" + std::string(200, 'b') + "/" + std::string(55, 'a') +
             ": its path is too long"},
        {"header-only", Script(false), "header only", "setup.q00 holds no continuation of the archive"},
        {"wrong-no-dialog", nested, "wrong", "setup.q00 is not the next volume of this installer"},
        {"missing-no-dialog", nested, "missing", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SplitInstaller installer(std::string("volumes-end-") + c.name);
        installer.Build("-m3", c.script, 3);
        std::string q00 = installer.dir + "/setup.q00";
        std::string kept = ReadFile(q00);
        if (std::string(c.q00) == "missing")
            ASSERT_EQ(remove(q00.c_str()), 0);
        else if (std::string(c.q00) == "wrong")
            WriteFile(q00, "not a volume at all\n");
        else if (std::string(c.q00) == "header only") /* the marker and the main header, announcing no record */
            WriteFile(q00, qeltest::WithoutIntegrityRecord(kept).substr(0, 7 + (uint8_t(kept[12]) | uint8_t(kept[13]) << 8)));
        /* the walk first finds the volume shorter than the entry it read last */
        bool truncated = std::string(c.q00) == "header only";
        EXPECT_EQ(installer.Run(truncated ? "dialog TruncatedArchive\npress 1\n" : ""), 7);
        std::string err = ReadFile(installer.dir + "/err.txt");
        if (!c.says.empty()) {
            EXPECT_NE(err.find("Installer: "), std::string::npos) << err;
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
        } else {
            EXPECT_EQ(err.find("Installer: "), std::string::npos) << err;
        }
    }
}

} // namespace
