/* Environment expansion, the temporary folder, short names, the own file name, the version. */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/platform.h"
#include "platform_sys/sandbox.h"

TEST(ExpandEnvironment, ReplacesKnownNamesAndKeepsTheRest)
{
    setenv("QEL_T_DIR", "/opt/app", 1);
    setenv("QEL_T_UML", "gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xe4\xb8\xad", 1); /* UTF-8 */
    setenv("QEL_T_EMPTY", "", 1);
    // Cleared in case the surrounding environment defines it, because the case below needs a name
    // that is unknown.
    unsetenv("QEL_T_NONE");
    struct Case {
        const char *source;
        const char *expanded;
    };
    // Names are found without regard to case. An unknown name stays with its percent signs, while
    // a known but empty one vanishes, so "[%QEL_T_EMPTY%]" becomes "[]". A percent sign that
    // encloses no known name is kept as text, and "%%" is not shortened to one.
    const Case cases[] = {
        {"%QEL_T_DIR%\\run", "/opt/app\\run"},
        {"x%qel_t_dir%y", "x/opt/appy"},
        {"%QEL_T_UML%", "gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xe4\xb8\xad"}, /* as it is */
        {"[%QEL_T_EMPTY%]", "[]"},
        {"%QEL_T_NONE%\\a", "%QEL_T_NONE%\\a"},
        {"100% sure", "100% sure"},
        {"%% and %", "%% and %"},
        {"%QEL_T_DIR%%QEL_T_DIR%", "/opt/app/opt/app"},
        {"", ""},
    };
    for (const Case &c : cases) {
        char out[256];
        DWORD needed = ExpandEnvironmentStringsA(c.source, out, sizeof out);
        EXPECT_STREQ(out, c.expanded) << c.source;
        // The result counts the terminator: "/opt/app\run" has 12 characters and gives 13.
        EXPECT_EQ(needed, strlen(c.expanded) + 1) << c.source;
    }
}

TEST(ExpandEnvironment, ReportsTheSizeNeededWhenTooSmall)
{
    setenv("QEL_T_DIR", "/opt/app", 1);
    char out[6];
    // The full text "/opt/app/x" has 10 characters, so 11 bytes are needed. The result is the same
    // for the short buffer and for none at all, which lets a caller ask for the size first.
    EXPECT_EQ(ExpandEnvironmentStringsA("%QEL_T_DIR%/x", out, sizeof out), 11u);
    EXPECT_EQ(strlen(out), 5u); /* cut, but terminated */
    EXPECT_EQ(ExpandEnvironmentStringsA("%QEL_T_DIR%/x", nullptr, 0), 11u);
}

class SystemPaths : public Sandbox {};

TEST_F(SystemPaths, TemporaryFolderEndsInABackslash)
{
    char out[MAX_PATH];
    std::string expected = Module("tmp") + "\\";
    // On success the length is returned without the terminator, unlike the result of
    // ExpandEnvironmentStringsA.
    EXPECT_EQ(GetTempPathA(sizeof out, out), expected.size());
    EXPECT_EQ(out, expected);
    // A TMPDIR that already ends in a slash must not produce a second backslash.
    setenv("TMPDIR", (Host("tmp") + "/").c_str(), 1);
    GetTempPathA(sizeof out, out);
    EXPECT_EQ(out, expected);
    // Without TMPDIR the folder falls back to /tmp.
    unsetenv("TMPDIR");
    GetTempPathA(sizeof out, out);
    EXPECT_STREQ(out, "\\tmp\\");
    char small[3] = "xy";
    // "\tmp\" has 5 characters, so 6 bytes are needed and 3 are too few. The buffer keeps its old
    // content instead of receiving a shortened path.
    EXPECT_EQ(GetTempPathA(sizeof small, small), 6u);
    EXPECT_STREQ(small, "xy");
}

TEST_F(SystemPaths, ShortNameIsThePathItselfEvenInPlace)
{
    char path[MAX_PATH] = "\\opt\\My Program\\icon file.png";
    // Source and target are the same buffer, so the function must cope with overlapping memory.
    // Success returns the length without the terminator; the failure further down returns one more
    // and writes nothing.
    EXPECT_EQ(GetShortPathNameA(path, path, sizeof path), strlen(path));
    EXPECT_STREQ(path, "\\opt\\My Program\\icon file.png");
    char small[4] = "abc";
    EXPECT_EQ(GetShortPathNameA(path, small, sizeof small), strlen(path) + 1);
    EXPECT_STREQ(small, "abc");
}

TEST_F(SystemPaths, ModuleFileNameIsTheExecutableInModuleForm)
{
    char path[MAX_PATH];
    char host[1024];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    ssize_t hostLength = readlink("/proc/self/exe", host, sizeof host - 1);
    ASSERT_GT(hostLength, 0);
    host[hostLength] = 0;
    std::string expected = host;
    for (char &c : expected)
        if (c == '/')
            c = '\\';
    EXPECT_EQ(path, expected);
    EXPECT_EQ(length, expected.size());
    char small[5];
    // A buffer that is too small does get a shortened, terminated name here. The result equals the
    // buffer size, 5, and the last error distinguishes the cut from a success.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(strlen(small), 4u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
}

TEST(SystemVersion, IsNtLikeAndChecksTheRecordSize)
{
    OSVERSIONINFOA info;
    memset(&info, 0, sizeof info);
    // The size field is still 0 from the memset, and the call refuses a record whose size it does
    // not recognize.
    EXPECT_FALSE(GetVersionExA(&info));
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
    EXPECT_GE(info.dwMajorVersion, 5u);
}

static void SayGoodbye()
{
    // The text begins with a blank because it has to join directly to the text written before
    // ExitProcess.
    fputs(" and the exit handler", stderr);
}

TEST(ExitProcess, FlushesOutputAndRunsExitHandlers)
{
    // The statement runs in a child process, whose exit code and error output are compared. Full
    // buffering with 4096 bytes holds the short text back, so it appears only if ExitProcess
    // flushes the stream, and the expected text fixes that the handler's part comes after it.
    EXPECT_EXIT(
        {
            atexit(SayGoodbye);
            setvbuf(stderr, nullptr, _IOFBF, 4096);
            fputs("unflushed text", stderr);
            ExitProcess(42);
        },
        ::testing::ExitedWithCode(42), "unflushed text and the exit handler");
}
