/*
 * All or nothing: real silent runs of the native module into a folder that
 * holds an older copy of some files. A run that fails on its second volume,
 * on a full disk or by a signal leaves the folder, the registry store and
 * the menus exactly as they were; one killed leaves a journal that the next
 * installer or the uninstaller undoes; installs into one folder at once
 * wait for each other; every failed run says why on standard error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include <unistd.h>
#include <vector>

#include "integrity/crc.h"
#include "module/installer.h"
#include "support/files.h"

namespace {

/* A product of 40 folders of 50 files, two of them over older copies. */
struct Product {
    Installer installer;
    std::string inst;

    /* first: script lines before the rest; without the uninstaller, qel
       joins the module that carries none */
    explicit Product(const std::string &name, const std::string &options = "-m1", const std::string &first = "",
                     bool uninstaller = true)
        : installer("rollback-" + name), inst(installer.dir + "/inst")
    {
        Shell("cd '" + installer.dir + "/payload' && for d in $(seq 1 40); do mkdir d$d; for f in $(seq 1 50); do "
              "echo \"file $d $f\" > d$d/f$f.txt; done; done");
        for (int d = 1; d <= 40; d++)
            installer.names.push_back("d" + std::to_string(d));
        WriteFile(installer.dir + "/script.txt",
                  "Setup\n{\n" + first + "SetDestination \"" + inst + "\"\n" +
                      (uninstaller ? "Uninstaller \"Roll Back\" RollBack 1.0 \"Qel\"\n" : "") + "NewGroup \"Roll Back\"\n"
                      "AddGroupItem \"%%Dd1/f1.txt\" \"Roll Back\"\nInclude *.*\nExtract\n"
                      "SetRegistryValue .rollback RollBack.Document\n}\n");
        Shell("cd '" + installer.dir + "/payload' && '" + BinaryDir() + "/bin/qel' a " + options +
              " -z ../script.txt --sfx '" + BinaryDir() + "/bin/qelsfx' ../setup . >/dev/null");
        /* an older copy of some files, the user's own beside them, another
           product's registry value */
        Shell("mkdir -p '" + inst + "/d1' '" + inst + "/mine' '" + installer.dir + "/config/qel' && echo older > '" +
              inst + "/d1/f1.txt' && echo mine > '" + inst + "/mine/notes.txt'");
        WriteFile(installer.dir + "/config/qel/registry", "[HKEY_CLASSES_ROOT\\.other]\n=Other.Document\n");
    }

    /* Every file and folder below the destination, and the files of the
       user's menus and registry store, with sizes and CRCs (the menu
       server's own empty folders aside). */
    std::string State()
    {
        Shell("cd '" + installer.dir + "' && { find inst -printf '%y %p\\n' 2>/dev/null; "
              "find inst data config -type f ! -name '*.lock' -exec cksum {} + 2>/dev/null; } | sort > state.txt");
        return ReadFile(installer.dir + "/state.txt");
    }

    std::string Environment()
    {
        return "env -u QEL_ANSWERS HOME='" + installer.dir + "' XDG_DATA_HOME='" + installer.dir +
               "/data' XDG_CONFIG_HOME='" + installer.dir + "/config' ";
    }

    /* Starts the silent install and sends the signal once the log names
       so many written files (none: runs it to its end). Its exit code. */
    int Install(int killAfter = 0, const char *signal = "TERM", const std::string &setup = "./setup")
    {
        Shell("rm -f '" + installer.dir + "/log.txt'");
        std::string run = "cd '" + installer.dir + "' && " + Environment() + setup +
                          " --silent --log log.txt >out.txt 2>err.txt </dev/null";
        if (!killAfter)
            return Shell(run);
        return Shell(run + " & p=$!; while [ \"$(cat '" + installer.dir + "/log.txt' 2>/dev/null | grep -c '^written')\" -lt " +
                     std::to_string(killAfter) +
                     " ]; do kill -0 $p 2>/dev/null || break; sleep 0.01; done; kill -" + signal +
                     " $p; wait $p");
    }

    int Uninstall()
    {
        return Shell("cd '" + installer.dir + "' && " + Environment() +
                     "./inst/uninstall --silent --log ulog.txt >out.txt 2>err.txt </dev/null");
    }

    std::string Err() { return ReadFile(installer.dir + "/err.txt"); }
    std::string Log() { return ReadFile(installer.dir + "/log.txt"); }
    bool Leftovers() { return Shell("find '" + inst + "' -name '.qel-*' | grep -q .") == 0; }
};

/* Each failing run leaves the state as it was, with one line on standard
   error that says why. */
TEST(AllOrNothing, AFailedRunLeavesTheComputerAsItWas)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    struct Case {
        const char *what;
        int status;
        const char *line;
        bool uninstaller;
    };
    const Case cases[] = {
        {"the second volume missing", 7, "setup: status 7: a volume is missing\n", true},
        {"a termination signal", 143, "setup: signal 15: interrupted\n", true},
        {"a hang-up", 129, "setup: signal 1: interrupted\n", true},
        /* the undo is the installer's, not the uninstaller's */
        {"a termination signal to the module without the uninstaller", 143, "setup: signal 15: interrupted\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        /* the first volume holds the module and about half the payload */
        struct stat module;
        stat((BinaryDir() + "/bin/qelsfx").c_str(), &module);
        std::string split = "-m1 -v " + std::to_string(module.st_size + 50000);
        Product product(std::string("fails-") + std::to_string(c.status) + (c.uninstaller ? "" : "-lite"),
                        c.status == 7 ? split : "-m1", "", c.uninstaller);
        std::string before = product.State();
        int status;
        if (c.status == 7) {
            Shell("rm '" + product.installer.dir + "/setup.q00'");
            status = product.Install();
        } else {
            status = product.Install(200, c.status == 143 ? "TERM" : "HUP");
        }
        EXPECT_EQ(status, c.status) << product.Log();
        EXPECT_EQ(product.State(), before) << product.Log();
        EXPECT_FALSE(product.Leftovers());
        EXPECT_EQ(product.Err(), c.line);
    }
}

/* SetRollback 0 (a repair install): a failed run keeps what it wrote,
   and leaves no journal for the next run to undo. */
TEST(AllOrNothing, WithoutRollbackAFailedRunKeepsWhatItWrote)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    struct stat module;
    stat((BinaryDir() + "/bin/qelsfx").c_str(), &module);
    Product product("off", "-m1 -v " + std::to_string(module.st_size + 50000), "SetRollback 0\n");
    Shell("rm '" + product.installer.dir + "/setup.q00'");
    EXPECT_EQ(product.Install(), 7);
    EXPECT_EQ(ReadFile(product.inst + "/d1/f2.txt"), "file 1 2\n") << product.Log();
    EXPECT_FALSE(Exists(product.inst + "/.qel-journal"));
    EXPECT_FALSE(product.Leftovers());
    EXPECT_EQ(product.Err(), "setup: status 7: a volume is missing\n");
}

/* A disk too small for the files: status 5, the folder as before, the
   line on standard error. */
TEST(AllOrNothing, AFullDiskLeavesTheFolderAsItWas)
{
    if (ModuleTooBig() || Shell("unshare -m true 2>/dev/null") != 0)
        GTEST_SKIP() << "needs the module to fit and a mount namespace";
    /* the free space is checked first and nothing is written; without the
       check the writes fail and are undone */
    struct Case {
        const char *options, *said;
    } cases[] = {
        {"", "setup: status 5: a write error: The installation needs 8000 KB of disk space and "},
        {" --nodiskspace", "could not be written: the disk may be full or protected.\nsetup: status 5: a write error\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        Product product("full-disk");
        Shell("rm -rf '" + product.inst + "' && mkdir -p '" + product.inst + "'");
        std::string script = "cd '" + product.installer.dir +
                             "' && mount -t tmpfs -o size=64k tmpfs inst && echo older > inst/kept.txt && ";
        Shell("unshare -m sh -c \"" + script + product.Environment() + "./setup --silent" + c.options +
              " --log log.txt >out.txt 2>err.txt </dev/null; echo \\$? > status; find inst | sort > listing\"");
        EXPECT_EQ(ReadFile(product.installer.dir + "/status"), "5\n") << product.Log();
        EXPECT_EQ(ReadFile(product.installer.dir + "/listing"), "inst\ninst/kept.txt\n") << product.Log();
        EXPECT_NE(product.Err().find(c.said), std::string::npos) << product.Err();
    }
}

/* Killed, the uninstaller brings back the state from before; killed
   again, the next run of the installer undoes the journal and installs
   the whole payload. */
TEST(AllOrNothing, AKilledRunIsUndoneByTheUninstallerOrTheNextInstaller)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Product product("killed");
    std::string before = product.State();
    EXPECT_EQ(product.Install(300, "KILL"), 137);
    EXPECT_TRUE(Exists(product.inst + "/.qel-journal"));
    EXPECT_EQ(product.Uninstall(), 0) << product.Err();
    EXPECT_EQ(product.State(), before);
    EXPECT_FALSE(product.Leftovers());

    EXPECT_EQ(product.Install(300, "KILL"), 137);
    EXPECT_EQ(product.Install(), 0) << product.Err();
    EXPECT_NE(product.Log().find("undoing an interrupted installation"), std::string::npos) << product.Log();
    EXPECT_FALSE(product.Leftovers());
    EXPECT_EQ(Shell("cd '" + product.installer.dir +
                    "' && diff -r -q payload inst -x uninstall -x uninstall.log -x mine >/dev/null"),
              0);
}

/* Killed in a folder it made itself, the next run undoes that folder
   with the rest, makes it again as its own and installs, and its
   uninstaller takes the folder away. */
TEST(AllOrNothing, AKilledRunInAFolderItMadeIsUndoneAndInstalledAgain)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Product product("killed-new");
    Shell("rm -rf '" + product.inst + "'");
    std::string before = product.State();
    EXPECT_EQ(product.Install(300, "KILL"), 137);
    EXPECT_EQ(product.Install(), 0) << product.Err() << product.Log();
    EXPECT_NE(product.Log().find("undoing an interrupted installation"), std::string::npos) << product.Log();
    EXPECT_FALSE(product.Leftovers());
    EXPECT_EQ(Shell("cd '" + product.installer.dir + "' && diff -r -q payload inst -x uninstall -x uninstall.log >/dev/null"), 0);
    EXPECT_EQ(product.Uninstall(), 0) << product.Err();
    EXPECT_EQ(product.State(), before);
}

/* A journal another user left is not acted on by root: the run ends 5
   with nothing done and the journal kept; root's own is undone. */
TEST(AllOrNothing, RootLeavesAnotherUsersJournalAlone)
{
    if (ModuleTooBig() || geteuid() != 0)
        GTEST_SKIP() << "needs the module to fit and root";
    Product product("foreign-journal");
    EXPECT_EQ(product.Install(300, "KILL"), 137);
    std::string journal = product.inst + "/.qel-journal";
    ASSERT_EQ(Shell("chown 65534 '" + journal + "'"), 0);
    std::string left = product.State();
    EXPECT_EQ(product.Install(), 5);
    EXPECT_NE(product.Err().find("Another user's interrupted installation left " + journal), std::string::npos)
        << product.Err();
    EXPECT_EQ(product.State(), left);
    ASSERT_EQ(Shell("chown 0 '" + journal + "'"), 0);
    EXPECT_EQ(product.Install(), 0) << product.Err();
    EXPECT_FALSE(product.Leftovers());
}

/* Nor does root's uninstaller act on a record another user owns. */
TEST(AllOrNothing, RootsUninstallerRefusesAnotherUsersRecord)
{
    if (ModuleTooBig() || geteuid() != 0)
        GTEST_SKIP() << "needs the module to fit and root";
    Product product("foreign-record");
    ASSERT_EQ(product.Install(), 0) << product.Err();
    ASSERT_EQ(Shell("chown 65534 '" + product.inst + "/uninstall.log'"), 0);
    std::string installed = product.State();
    EXPECT_EQ(product.Uninstall(), 2);
    EXPECT_EQ(product.State(), installed);
    EXPECT_NE(ReadFile(product.installer.dir + "/ulog.txt").find("belongs to another user"), std::string::npos)
        << ReadFile(product.installer.dir + "/ulog.txt");
}

/* Four installs of one product into one folder at once: each waits for
   the one before, all end 0, and one uninstall removes everything. */
TEST(AllOrNothing, InstallsIntoOneFolderAtOnceWaitForEachOther)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Product product("together");
    Shell("rm -rf '" + product.inst + "'");
    std::string before = product.State();
    std::string run = "cd '" + product.installer.dir + "' && " + product.Environment();
    EXPECT_EQ(Shell(run + "sh -c 'for i in 1 2 3 4; do ./setup --silent --log log$i.txt & done; s=0; "
                          "for i in 1 2 3 4; do wait %$i || s=1; done; exit $s'"),
              0);
    std::string record = ReadFile(product.inst + "/uninstall.log");
    std::string folder = product.inst;
    for (char &c : folder)
        if (c == '/')
            c = '\\';
    EXPECT_NE(record.find("folder\t" + folder + "\n"), std::string::npos) << record;
    EXPECT_NE(record.find("\\d40\\f50.txt\t"), std::string::npos) << record;
    EXPECT_EQ(product.Uninstall(), 0) << product.Err();
    EXPECT_FALSE(Exists(product.inst));
    EXPECT_EQ(product.State(), before);
}

/* Products A and B in one folder, with one file in common: each has its
   own record, uninstaller and registration, so that B's uninstaller leaves
   A's files, A's uninstaller and registration, and the common file (there
   before B), and A's then takes the rest and the folder. */
TEST(AllOrNothing, TwoProductsInOneFolderEachTakeAwayOnlyTheirOwn)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    Installer a("products-a"), b("products-b");
    std::string dir = a.dir, inst = dir + "/inst";
    for (Installer *product : {&a, &b}) {
        char id = product == &a ? 'a' : 'b';
        product->Add(std::string(1, id) + ".txt", std::string("only ") + id + "\n");
        product->Add("common.txt", "common\n");
        product->Build("Setup\n{\nSetDestination \"" + inst + "\"\nInclude *.*\nExtract\nUninstaller \"Product " +
                       (char)(id - 32) + "\" " + id + ".test 1.0 \"Qel\"\n}\n");
    }
    std::string run = "cd '" + dir + "' && env -u QEL_ANSWERS HOME='" + dir + "' XDG_DATA_HOME='" + dir +
                      "/data' XDG_CONFIG_HOME='" + dir + "/config' ";
    auto listing = [&] {
        Shell("ls -A '" + inst + "' > '" + dir + "/listing.txt'");
        return ReadFile(dir + "/listing.txt");
    };
    ASSERT_EQ(Shell(run + "./setup --silent </dev/null"), 0);
    ASSERT_EQ(Shell(run + "'" + b.dir + "/setup' --silent </dev/null"), 0);
    /* a re-install of B keeps to B's own record */
    ASSERT_EQ(Shell(run + "'" + b.dir + "/setup' --silent </dev/null"), 0);
    EXPECT_EQ(listing(), "a.txt\nb.txt\ncommon.txt\nuninstall\nuninstall-b.test\nuninstall-b.test.log\nuninstall.log\n");
    std::string registry = ReadFile(dir + "/config/qel/registry");
    EXPECT_NE(registry.find("\"" + inst + "/uninstall\"\n"), std::string::npos) << registry;
    EXPECT_NE(registry.find("\"" + inst + "/uninstall-b.test\"\n"), std::string::npos) << registry;

    EXPECT_EQ(Shell(run + "./inst/uninstall-b.test --silent --log ulog.txt </dev/null"), 0);
    EXPECT_EQ(listing(), "a.txt\ncommon.txt\nuninstall\nuninstall.log\n") << ReadFile(dir + "/ulog.txt");
    registry = ReadFile(dir + "/config/qel/registry");
    EXPECT_EQ(registry.find("\\b.test]"), std::string::npos) << registry;
    EXPECT_NE(registry.find("\\a.test]"), std::string::npos) << registry;
    EXPECT_NE(registry.find("\"" + inst + "/uninstall\"\n"), std::string::npos) << registry;

    EXPECT_EQ(Shell(run + "./inst/uninstall --silent --log ulog.txt </dev/null"), 0) << ReadFile(dir + "/ulog.txt");
    EXPECT_FALSE(Exists(inst));
    EXPECT_EQ(ReadFile(dir + "/config/qel/registry").find(".test]"), std::string::npos);
}

} // namespace
