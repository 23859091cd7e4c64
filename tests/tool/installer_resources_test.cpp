/*
 * qel a --sfx gives a Windows installer its manifest's execution level and
 * its version information; a Linux module is joined unchanged. The
 * resources are read back here with a reader of the test's own (the Wine
 * run reads them through the system, tests/wine/read_resources.cpp).
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "archive/headers.h"
#include "tool/tool_run.h"
#include "tool/windows_module.h"

namespace {

// Builds Windows installers with qel a --sfx and compares the resources in the result with what
// the options, the version file and the script call for. Resource walks the headers and the
// resource tree of an image, reading every number through At; VersionText and Level then pick
// single values out of the bytes it returns. Each test works in its own temporary folder: it
// writes the inputs, runs qel, and judges exit code, output and the file made. The first test
// needs the built Windows module, the second uses it only for its refusals, and the last makes its
// modules itself.
uint32_t At(const std::string &b, size_t at, int size)
{
    uint32_t v = 0;
    // Little-endian: the highest byte is taken first, so the bytes 34 12 give 0x1234. The at()
    // call throws past the end, so an image that is too short fails the test instead of yielding a
    // made-up number.
    for (int i = size - 1; i >= 0; i--)
        v = v << 8 | uint8_t(b.at(at + size_t(i)));
    return v;
}

/* The data of resource (type, name) in its first language, or empty. */
std::string Resource(const std::string &image, uint32_t type, uint32_t name)
{
    // The word at 0x3C locates the PE signature; its 4 bytes and the 20 of the file header put the
    // optional header at pe + 24.
    size_t pe = At(image, 0x3C, 4), optional = pe + 24;
    // The section table follows the optional header, whose length is read because it is not fixed.
    size_t table = optional + At(image, pe + 20, 2);
    // In a 32-bit image the data directories begin 96 bytes into the optional header, 8 bytes
    // each; the resources are number 2, hence + 16. A 64-bit image has them elsewhere, so this
    // reader suits 32-bit modules only.
    uint32_t tree = At(image, optional + 96 + 16, 4);
    // Turns an address in the loaded image into a position in the file. With a section at address
    // 0x3000 stored at 0x1800, address 0x3010 gives 0x1810.
    auto fileOffset = [&](uint32_t address) -> size_t {
        for (unsigned i = 0; i < At(image, pe + 6, 2); i++) {
            size_t h = table + 40 * i;
            // Either size may be the larger: the stored one is padded, the loaded one may include
            // space that is not stored.
            uint32_t va = At(image, h + 12, 4), size = std::max(At(image, h + 8, 4), At(image, h + 16, 4));
            if (address >= va && address < va + size)
                return At(image, h + 20, 4) + (address - va);
        }
        return std::string::npos;
    };
    size_t root = fileOffset(tree);
    // Takes a directory's position in the file but returns an offset from the root of the tree, so
    // callers add root before going a level down. An id of 0 takes the first entry, which is how
    // the language is chosen.
    auto find = [&](size_t directory, uint32_t id) -> uint32_t {
        // Named entries and numbered ones are counted separately but stand in one array after the
        // 16-byte header.
        unsigned n = At(image, directory + 12, 2) + At(image, directory + 14, 2);
        for (unsigned i = 0; i < n; i++)
            if (!id || At(image, directory + 16 + 8 * i, 4) == id)
                return At(image, directory + 20 + 8 * i, 4) & 0x7FFFFFFF;
        // Cannot be mistaken for an offset, since the top bit, which marks a subdirectory, is
        // cleared from those.
        return 0xFFFFFFFF;
    };
    uint32_t names = find(root, type);
    if (names == 0xFFFFFFFF)
        return "";
    uint32_t languages = find(root + names, name);
    if (languages == 0xFFFFFFFF)
        return "";
    size_t entry = root + find(root + languages, 0);
    // Unlike the offsets inside the tree, the data's address counts from the image base and must
    // go through the sections.
    size_t data = fileOffset(At(image, entry, 4));
    return image.substr(data, At(image, entry + 4, 4));
}

/* The value after a key of the version information, or "(none)". */
std::string VersionText(const std::string &version, const std::string &key)
{
    std::string wide;
    // The key is searched as UTF-16 with its terminator, so a longer key that merely starts with
    // it does not match.
    for (char c : key + '\0')
        wide += std::string{c, '\0'};
    size_t at = version.find(wide);
    if (at == std::string::npos)
        return "(none)";
    at += wide.size();
    // Skips the zero padding that aligns the value to 4 bytes.
    while (at + 1 < version.size() && !version[at] && !version[at + 1])
        at += 2;
    std::string value;
    for (; at + 1 < version.size() && (version[at] || version[at + 1]); at += 2)
        value += version[at + 1] ? '?' : version[at];
    return value;
}

std::string Level(const std::string &manifest)
{
    size_t at = manifest.find("level=\"");
    return at == std::string::npos ? "(none)" : manifest.substr(at + 7, manifest.find('"', at + 7) - at - 7);
}

const std::string windowsModule = QEL_WIN32_MODULE;

} // namespace

/* The defaults (the installer's name, 1.0, the level the script's
   destination needs), options over a version file, and the installer
   still finds and checks its archive. */
TEST(InstallerResources, VersionAndElevationOfAWindowsInstaller)
{
    if (!Exists(windowsModule))
        GTEST_SKIP() << "needs the Windows module " << windowsModule;
    TempDir t;
    WriteFile(t / "a.txt", "payload");
    WriteFile(t / "plain.txt", "Setup\n{\nSetDestination \"%%Dtool\"\nInclude *.*\nExtract\n}\n");
    WriteFile(t / "programs.txt", "Setup\n{\nSetDestination \"%%PTool\"\nInclude *.*\nExtract\n}\n");
    // Spaces around the equals sign, a comment and both kinds of line end are mixed on purpose:
    // the expected values carry neither blanks nor a carriage return.
    WriteFile(t / "version.txt", "# the product\nProductName = Tool Deluxe\r\nProductVersion=3.2.1 beta\n"
                                 "CompanyName=Tools Ltd\nLegalCopyright=(c) 2026\n");
    struct Case {
        std::vector<std::string> options;
        // version is the text as given, numbers what the binary fields hold: "3.2.1 beta" is kept
        // whole in one and becomes 3.2.1 in the other.
        std::string script, product, version, numbers, company, level, description;
    } cases[] = {
        {{}, "plain.txt", "my-setup", "1.0", "1.0", "(none)", "asInvoker", "my-setup"},
        {{}, "programs.txt", "my-setup", "1.0", "1.0", "(none)", "requireAdministrator", "my-setup"},
        {{"--elevation=highestAvailable", "--product-name", "Tool", "--product-version", "2.5", "--company", "Me"},
         "programs.txt", "Tool", "2.5", "2.5", "Me", "highestAvailable", "Tool Setup"},
        {{"--version-info", "version.txt", "--company", "Others", "--elevation", "asInvoker"}, "plain.txt",
         "Tool Deluxe", "3.2.1 beta", "3.2.1", "Others", "asInvoker", "Tool Deluxe Setup"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"a", "-z", c.script, "--sfx", windowsModule};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"my-setup.exe", "a.txt"});
        RunResult made = RunQel(args, t.path());
        ASSERT_EQ(made.exitCode, 0) << made.out;
        std::string image = ReadFile(t / "my-setup.exe");
        std::string version = Resource(image, 16, 1);
        EXPECT_EQ(VersionText(version, "ProductName"), c.product);
        EXPECT_EQ(VersionText(version, "ProductVersion"), c.version);
        EXPECT_EQ(VersionText(version, "FileVersion"), c.version);
        EXPECT_EQ(VersionText(version, "CompanyName"), c.company);
        EXPECT_EQ(VersionText(version, "OriginalFilename"), "my-setup.exe");
        EXPECT_EQ(VersionText(version, "FileDescription"), c.description);
        // The fixed block starts at byte 40, after a 6-byte header, the 32 bytes of its UTF-16 key
        // and 2 of padding. Version 3.2.1 is stored as 0x00030002 and 0x00010000.
        uint32_t numbers = At(version, 40 + 8, 4), low = At(version, 40 + 12, 4);
        std::string fixed = std::to_string(numbers >> 16) + "." + std::to_string(numbers & 0xFFFF);
        EXPECT_EQ(fixed + (low ? "." + std::to_string(low >> 16) : ""), c.numbers);
        EXPECT_EQ(Level(Resource(image, 24, 1)), c.level);
        RunResult test = RunQel({"t", "my-setup.exe"}, t.path());
        EXPECT_EQ(test.exitCode, 0) << test.out;
    }
}

/* Wrong values are refused before anything is written; a Linux module
   takes the options and is joined as it is. */
TEST(InstallerResources, RefusedValuesAndTheLinuxModule)
{
    TempDir t;
    WriteFile(t / "a.txt", "payload");
    WriteFile(t / "unknown.txt", "ProductName=Tool\nVendor=Me\n");
    WriteFile(t / "plain.txt", "Setup\n{\nInclude *.*\nExtract\n}\n");
    struct Case {
        std::vector<std::string> options;
        std::string said;
    } refused[] = {
        {{"--elevation=root"}, "unknown elevation \"root\""},
        {{"--product-version", "beta"}, "must begin with up to four numbers"},
        {{"--product-version", "1.70000"}, "at most 65535"},
        {{"--product-version", "1.2.3.4.5"}, "more than four numbers"},
        {{"--version-info", "unknown.txt"}, "unknown.txt line 2: unknown key \"Vendor\""},
        {{"--version-info", "missing.txt"}, "cannot read the version information"},
        {{"--product-name", "Tool\x01"}, "holds a character"},
        {{"--product-name", "Tool\xC3"}, "not UTF-8"},
    };
    // Without the Windows module only these refusals are left out; the Linux half still runs.
    if (Exists(windowsModule)) {
        for (const Case &c : refused) {
            std::vector<std::string> args = {"a", "-z", "plain.txt", "--sfx", windowsModule};
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.insert(args.end(), {"setup.exe", "a.txt"});
            RunResult r = RunQel(args, t.path());
            EXPECT_EQ(r.exitCode, 1) << c.said;
            EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
            EXPECT_FALSE(Exists(t / "setup.exe")) << c.said;
        }
    }
    const std::string linuxModule = std::string(QEL_BINARY_DIR) + "/bin/qelsfx";
    if (ReadFile(linuxModule).size() > size_t(LAST_ARCHIVE_OFFSET))
        GTEST_SKIP() << "the Linux module of this build is too big to carry an archive";
    // Same script and file without a module: the bytes that must follow the Linux module
    // unchanged.
    ASSERT_EQ(RunQel({"a", "-z", "plain.txt", "plain.qel", "a.txt"}, t.path()).exitCode, 0);
    RunResult joined = RunQel({"a", "-z", "plain.txt", "--sfx", linuxModule, "--elevation=requireAdministrator", "--product-name",
                               "Tool", "setup", "a.txt"},
                              t.path());
    EXPECT_EQ(joined.exitCode, 0) << joined.out;
    EXPECT_NE(joined.out.find("the Linux module has none"), std::string::npos) << joined.out;
    EXPECT_EQ(ReadFile(t / "setup"), ReadFile(linuxModule) + ReadFile(t / "plain.qel"));
}

/* A damaged Windows module is refused, nothing written: by the check of its
   dialogs with one complaint, by the rewriting of its resources with what
   stops it. The undamaged module beside them is joined. */
TEST(InstallerResources, ADamagedWindowsModuleIsRefused)
{
    TempDir t;
    WriteFile(t / "a.txt", "payload");
    WriteFile(t / "script.txt", "Setup\n{\nOpenDialog Welcome\nInclude *.*\nExtract\n}\nWelcome:\n{\nCloseDialog\n}\n");
    std::string manifest = "<assembly><requestedExecutionLevel level=\"asInvoker\"/></assembly>";
    std::string good = WindowsModule({{"Welcome", {1, 2}, false}}, "", {{16, 1, std::string(92, '\0')}, {24, 1, manifest}});
    std::string signature = good;
    // Directory number 4, its second word: 0x40 is where the module's PE signature stands, and the
    // sum is byte 220.
    size_t security = 0x40 + 24 + 96 + 8 * 4 + 4; /* the size of the image's signature */
    // A size of 16 is enough for the module to count as signed, though no signature is added.
    signature[security] = 0x10;
    const char *damaged = "is no installer module: it is a Windows program whose headers or resources are damaged";
    struct Case {
        const char *name;
        std::string image;
        const char *lint, *sfx; /* what each says; empty: it passes */
    } cases[] = {
        {"good", good, "", ""},
        {"signed", signature, "", "cannot give the installer its resources: the module is signed"},
        {"data-cut", good.substr(0, good.find("level=")), "",
         "cannot give the installer its resources: the module is not a complete Windows program (a section lies past "
         "its end)"},
        {"headers-cut", good.substr(0, 0x100), damaged, damaged},
    };
    // Cutting inside the manifest leaves the headers and the dialog readable, so lint passes and
    // only the joining fails; cutting at 256 bytes stops both.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string module = std::string(c.name) + ".exe";
        WriteFile(t / module, c.image);
        RunResult lint = RunQel({"lint", "--module", module, "script.txt"}, t.path());
        EXPECT_EQ(lint.exitCode, *c.lint ? 1 : 0) << lint.out;
        // An empty expected text is found in any output, so for passing cases the exit code alone
        // decides.
        EXPECT_NE(lint.out.find(c.lint), std::string::npos) << lint.out;
        RunResult sfx = RunQel({"a", "-z", "script.txt", "--sfx", module, "setup.exe", "a.txt"}, t.path());
        EXPECT_EQ(sfx.exitCode, *c.sfx ? 1 : 0) << sfx.out;
        EXPECT_NE(sfx.out.find(c.sfx), std::string::npos) << sfx.out;
        EXPECT_EQ(Exists(t / "setup.exe"), !*c.sfx);
        if (!*c.sfx) {
            EXPECT_EQ(Level(Resource(ReadFile(t / "setup.exe"), 24, 1)), "asInvoker");
            // Removed so that the next case's check for setup.exe sees only its own result.
            std::remove((t / "setup.exe").c_str());
        }
    }
}
