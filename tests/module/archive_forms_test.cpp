/*
 * Both installer modules install the forms of archive qel a writes for
 * files of any size: entries in the wide form (block 0x7D, their data here
 * in small blocks) and archives whose folders that hold entries are left
 * out, which the installer makes itself; silently, with every file whole.
 * A name beyond code page 437 gives a wide entry a name block as well, and
 * its folder, left out, is made under its UTF-8 name.
 */
#include <gtest/gtest.h>

#include "module/installer.h"

namespace {

struct Form {
    const char *name;
    const char *options;
};
const Form forms[] = {
    {"forms-wide", "-m3 --wide-entries 1000"},
    {"forms-wide-solid", "-m5 -s --wide-entries 4k"},
    {"forms-implied-folders", "-m3"},
};

const char *const namedBeyond = "docs/\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0438/\u65e5\u672c\u8a9e.txt";

/* A payload of folders within folders, one of them empty, and files that
   span many blocks of data. */
void BuildPayload(Installer &installer, const std::string &options)
{
    Shell("mkdir -p '" + installer.dir + "/payload/docs/deep/deeper' '" + installer.dir + "/payload/docs/empty'");
    std::string text;
    for (int i = 0; i < 3000; i++)
        text += "line " + std::to_string(i % 41) + " of the guide\n";
    WriteFile(installer.dir + "/payload/docs/deep/deeper/guide.txt", text);
    std::string named = installer.dir + "/payload/" + namedBeyond;
    Shell("mkdir -p \"$(dirname '" + named + "')\"");
    WriteFile(named, text.substr(0, 5000));
    installer.Add("noise.bin", Noise(30000, 5));
    installer.names.push_back("docs");
    installer.Build("Setup\n{\nSetDestination inst\nInclude *.*\nExtract\n}\n", options);
}

void ExpectInstalled(Installer &installer)
{
    EXPECT_TRUE(installer.Installed("noise.bin") == Noise(30000, 5));
    EXPECT_EQ(installer.Installed("docs/deep/deeper/guide.txt"),
              ReadFile(installer.dir + "/payload/docs/deep/deeper/guide.txt"));
    EXPECT_TRUE(Exists(installer.dir + "/inst/docs/empty"));
    EXPECT_EQ(installer.Installed(namedBeyond), ReadFile(installer.dir + "/payload/" + namedBeyond));
}

TEST(ArchiveForms, TheLinuxModuleInstallsThem)
{
    if (ModuleTooBig())
        GTEST_SKIP() << "the module is too big for an appended archive";
    for (const Form &f : forms) {
        SCOPED_TRACE(f.name);
        Installer installer(f.name);
        BuildPayload(installer, f.options);
        EXPECT_EQ(installer.RunWith("--silent"), 0) << ReadFile(installer.dir + "/err.txt");
        ExpectInstalled(installer);
    }
}

#ifndef QEL_SANITIZED
/* (The Windows module is the same in every tree: only the native tree runs
   it, in a Wine prefix of its own since the other Wine tests run beside it.) */
TEST(ArchiveForms, TheWindowsModuleInstallsThemUnderWine)
{
    std::string windowsModule = QEL_WIN32_MODULE;
    if (!Exists(windowsModule) || Shell("command -v wine >/dev/null && command -v Xvfb >/dev/null") != 0)
        GTEST_SKIP() << "needs the Windows build beside this one, wine and Xvfb";
    for (const Form &f : forms) {
        SCOPED_TRACE(f.name);
        Installer installer(std::string("wine-") + f.name);
        BuildPayload(installer, f.options);
        WriteFile(installer.dir + "/setup.exe", ReadFile(windowsModule) + ReadFile(installer.dir + "/archive.qel"));
        int code = Shell("cd '" + installer.dir + "' && bash '" QEL_WINE_RUN "' '" + BinaryDir() +
                         "/module-runs/wineprefix-forms' setup.exe /S >out.txt 2>err.txt");
        EXPECT_EQ(code, 0) << ReadFile(installer.dir + "/err.txt");
        ExpectInstalled(installer);
    }
}
#endif

} // namespace
