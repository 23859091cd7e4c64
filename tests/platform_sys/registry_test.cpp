/* The registry over its persistent store: values shared between processes, keys, texts, the program-files setting. */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "platform/platform.h"
#include "platform_sys/sandbox.h"

/* The default value of a key below a root, or "<none>" when it cannot be read. */
static std::string DefaultValue(HKEY root, const char *subKey, const char *name = nullptr)
{
    HKEY key;
    char data[512];
    DWORD size = sizeof data;
    DWORD type = REG_NONE;
    if (RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "<none>";
    LONG result = RegQueryValueExA(key, name, nullptr, &type, (LPBYTE)data, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return "<none>";
    // The type is expected to be REG_SZ for whatever is read here, including a value that was set
    // as REG_DWORD, because NamedValuesAndDeletion reads its number through this helper.
    EXPECT_EQ(type, (DWORD)REG_SZ);
    // The reported size counts the terminator: "run %1" has 6 characters and gives 7.
    EXPECT_EQ(size, strlen(data) + 1);
    return data;
}

// Sets the default value of a key below HKEY_CLASSES_ROOT, creating the key when it does not
// exist. The result is handed back unchecked, so that tests can expect a failure as well as a
// success.
static LONG SetDefault(const char *subKey, const char *text)
{
    // The length given is that of the text without its terminator, while the size read back in
    // DefaultValue includes it.
    return RegSetValueA(HKEY_CLASSES_ROOT, subKey, REG_SZ, text, (DWORD)strlen(text));
}

// Adds nothing to the sandbox but the suite's name. The store lies in the configuration folder
// below the sandbox, so each test starts with no stored values and leaves none to the next.
class Registry : public Sandbox {};

/* Run only as the child of ValuesAreSharedBetweenProcesses: reads the
   parent's value and answers with one of its own. */
TEST(RegistryChild, AnswersItsParent)
{
    // The variable both permits the run and carries the text to expect. The suite uses TEST
    // without the sandbox fixture on purpose: the child has to keep the folders inherited from its
    // parent, since a sandbox of its own would lead it to a different store.
    const char *expected = getenv("QEL_TEST_REGISTRY_CHILD");
    if (!expected)
        GTEST_SKIP() << "only run by another test";
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "qel.parent\\shell"), expected);
    // The key is written in capitals and the parent reads it back as "qel.child", so the answer
    // also crosses the process boundary without regard to case.
    EXPECT_EQ(SetDefault("QEL.CHILD", "from the child"), ERROR_SUCCESS);
}

/* Run only by WritersAtTheSameTimeKeepEveryValue: writes a run of values. */
TEST(RegistryChild, WritesARun)
{
    // Holds the writer's number as text, "0" to "3", which becomes part of the key names and keeps
    // the writers' keys apart.
    const char *writer = getenv("QEL_TEST_REGISTRY_WRITER");
    if (!writer)
        GTEST_SKIP() << "only run by another test";
    for (int i = 0; i < 10; i++) {
        // Each value is its own key path: writer 2 at i = 3 sets qel.writer2\value3 to
        // "qel.writer2\value3". A value that ends up under the wrong key is therefore noticed when
        // the parent compares them.
        std::string key = std::string("qel.writer") + writer + "\\value" + std::to_string(i);
        EXPECT_EQ(SetDefault(key.c_str(), key.c_str()), ERROR_SUCCESS);
    }
}

/* Starts this test program running one test; returns its handle. */
static HANDLE StartSelf(const char *test)
{
    char self[1024];
    // readlink does not terminate what it writes, so one byte of the buffer is held back for the
    // zero set below. On failure it returns -1, and the index then falls back to 0, which leaves
    // an empty text.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    EXPECT_GT(length, 0);
    self[length > 0 ? length : 0] = 0;
    // The quotes keep a program path with blanks together as one argument. The filter makes the
    // child run the one named test instead of the whole program, which would start children again.
    std::string line = std::string("\"") + self + "\" --gtest_filter=" + test;
    for (char &c : line)
        if (c == '/')
            c = '\\';
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // The command line is passed as a writable buffer, as CreateProcessA demands. The null
    // environment lets the child inherit the variables as they stand at this moment, so callers
    // set theirs before calling StartSelf.
    EXPECT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    // The thread handle is not needed any more. The process handle passes to the caller, who gives
    // it to EndOf to be waited for and closed.
    CloseHandle(info.hThread);
    return info.hProcess;
}

/* Waits for a started test program; returns its exit code. */
static DWORD EndOf(HANDLE process)
{
    // Starts as a failure code, so that if GetExitCodeProcess stores nothing the caller's
    // comparison with 0 fails.
    DWORD code = 1;
    WaitForSingleObject(process, INFINITE);
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

TEST_F(Registry, WritersAtTheSameTimeKeepEveryValue)
{
    HANDLE writers[4];
    // All four children are started before the first is waited for, so that their writes to the
    // one store can overlap.
    for (int w = 0; w < 4; w++) {
        // The same variable serves all writers, because a child has its own copy of the
        // environment once it is started and a later change here does not reach it.
        setenv("QEL_TEST_REGISTRY_WRITER", std::to_string(w).c_str(), 1);
        writers[w] = StartSelf("RegistryChild.WritesARun");
    }
    // Removed again so that RegistryChild.WritesARun skips itself if it runs later in this
    // process.
    unsetenv("QEL_TEST_REGISTRY_WRITER");
    for (HANDLE writer : writers)
        EXPECT_EQ(EndOf(writer), 0u);
    // A child that skipped its test would also exit with 0, so the exit codes prove little alone.
    // Reading back all 4 * 10 = 40 values shows that each writer wrote and that none lost
    // another's entries.
    for (int w = 0; w < 4; w++) {
        for (int i = 0; i < 10; i++) {
            std::string key = "qel.writer" + std::to_string(w) + "\\value" + std::to_string(i);
            EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, key.c_str()), key);
        }
    }
}

TEST_F(Registry, ValuesAreSharedBetweenProcesses)
{
    // The value has to be in the store before the child starts, since the child reads it without
    // waiting for anything.
    ASSERT_EQ(SetDefault("qel.parent\\shell", "from the parent"), ERROR_SUCCESS);
    setenv("QEL_TEST_REGISTRY_CHILD", "from the parent", 1);
    HANDLE child = StartSelf("RegistryChild.AnswersItsParent");
    unsetenv("QEL_TEST_REGISTRY_CHILD");
    // Waiting for the child comes before the read below, which would otherwise race with the
    // child's write.
    EXPECT_EQ(EndOf(child), 0u);
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "qel.child"), "from the child");
}

TEST_F(Registry, KeysAreCreatedWithTheirParentsAndCompareWithoutCase)
{
    HKEY key;
    // Establishes that the key is absent at first, so that its existence further down is due to
    // the one SetDefault call that follows.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "qelfile", 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(SetDefault("qelfile\\shell\\open\\command", "run %1"), ERROR_SUCCESS);
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "QELFILE\\Shell\\OPEN\\command"), "run %1");
    // Doubled and trailing backslashes are skipped: this path names the same key as the plain one.
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "qelfile\\\\shell\\open\\command\\"), "run %1");
    /* The keys above exist, without a default value of their own. */
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "qelfile\\shell", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    DWORD size = 10;
    char data[10];
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, (LPBYTE)data, &size), ERROR_FILE_NOT_FOUND);
    /* A key opened from an open key. */
    HKEY below;
    ASSERT_EQ(RegOpenKeyExA(key, "open\\command", 0, KEY_QUERY_VALUE, &below), ERROR_SUCCESS);
    // An empty name asks for the default value just as a null name does. size is not set again
    // after the failed query above, so it still has to hold room for the 7 bytes of "run %1" with
    // its terminator.
    EXPECT_EQ(RegQueryValueExA(below, "", nullptr, nullptr, (LPBYTE)data, &size), ERROR_SUCCESS);
    EXPECT_STREQ(data, "run %1");
    EXPECT_EQ(RegCloseKey(below), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Closing the same handle a second time must be recognized and answered with an error.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    // The roots are separate trees: the same path below another root finds nothing.
    EXPECT_EQ(DefaultValue(HKEY_CURRENT_USER, "qelfile\\shell\\open\\command"), "<none>");
    /* Setting again replaces the value. */
    ASSERT_EQ(SetDefault("QelFile\\shell\\open\\command", ""), ERROR_SUCCESS);
    // An empty default value is still a value and reads as "", unlike the missing one of
    // qelfile\shell above.
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "qelfile\\shell\\open\\command"), "");
}

/* Named values, numbers as their text, and deletion as the platform does
   it: a value, a key with its values, never a key with keys below it. */
TEST_F(Registry, NamedValuesAndDeletion)
{
    HKEY key;
    DWORD disposition = 0;
    const char *product = "Software\\Qel\\Product";
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, product, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, (DWORD)REG_CREATED_NEW_KEY);
    // The size of 4 is the three letters and the terminator.
    EXPECT_EQ(RegSetValueExA(key, "DisplayName", 0, REG_SZ, (const BYTE *)"Qel", 4), ERROR_SUCCESS);
    DWORD number = 1234;
    EXPECT_EQ(RegSetValueExA(key, "EstimatedSize", 0, REG_DWORD, (const BYTE *)&number, 4), ERROR_SUCCESS);
    // Both counts start at 9, which is neither expected answer, so a count that the call leaves
    // alone is noticed.
    DWORD keys = 9, values = 9;
    EXPECT_EQ(RegQueryInfoKeyA(key, 0, 0, 0, &keys, 0, 0, &values, 0, 0, 0, 0), ERROR_SUCCESS);
    EXPECT_EQ(keys, 0u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The number set as four bytes comes back as the decimal text "1234", and DefaultValue also
    // checks that its type is REG_SZ.
    EXPECT_EQ(DefaultValue(HKEY_CURRENT_USER, product, "EstimatedSize"), "1234");
    // Creating a key that exists opens it and keeps its values: DisplayName can still be deleted
    // afterwards.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, product, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, (DWORD)REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(RegDeleteValueA(key, "DisplayName"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "DisplayName"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(DefaultValue(HKEY_CURRENT_USER, product, "DisplayName"), "<none>");
    EXPECT_EQ(DefaultValue(HKEY_CURRENT_USER, product, "EstimatedSize"), "1234");

    // The order matters here: the upper key is tried while Product is still below it. Product
    // itself still holds EstimatedSize when it is deleted next, which shows that values do not
    // prevent a deletion, but keys below do.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Qel"), ERROR_ACCESS_DENIED) << "it has a key below it";
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, product), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, product, 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, product), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, TextsSurviveTheStoreUnchanged)
{
    // The texts hold characters that mean something in the store's own lines: equals signs,
    // brackets, number signs, percent signs and line breaks. "%41" must come back as those three
    // characters and not as "A".
    const char *texts[] = {"plain", "a=b [c] #d", "100% %41", "two\nlines\r\tand tab", "caf\xc3\xa9 \xe2\x82\xac \xce\xbb",
                           " leading and trailing blanks "};
    // The keys put the same kind of characters into key names. keys and texts are walked with one
    // index, so both must have the same number of entries, six at present.
    const char *keys[] = {"k1", "key with blanks", "x=y", "[bracketed]", "#hash", "pct%20key"};
    // All pairs are written before the first is read, so an entry that spoils an earlier one is
    // found too.
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; i++)
        ASSERT_EQ(SetDefault(keys[i], texts[i]), ERROR_SUCCESS);
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; i++)
        EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, keys[i]), texts[i]) << keys[i];
    /* The store is a text file in the configuration folder. */
    std::string store = ReadFile(Host("config/qel/registry"));
    // A key is a bracketed line with its root and path, followed by name=value lines. The default
    // value has an empty name, so its line begins with the equals sign.
    EXPECT_NE(store.find("[HKEY_CLASSES_ROOT\\k1]\n=plain\n"), std::string::npos) << store;
    EXPECT_NE(store.find("caf\xc3\xa9"), std::string::npos);
}

TEST_F(Registry, QueryReportsTheSizeItNeeds)
{
    ASSERT_EQ(SetDefault("sized", "12345"), ERROR_SUCCESS);
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "sized", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    DWORD size = 0;
    // With a null buffer the query succeeds and just reports the size: five digits and the
    // terminator make 6.
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    char small[4];
    size = sizeof small;
    // A buffer of 4 bytes is too small for those 6. The call fails, but size is changed from the
    // capacity to the size needed, so a caller can allocate and ask again.
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, (LPBYTE)small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    RegCloseKey(key);
}

TEST_F(Registry, ProgramFilesFolderIsASetting)
{
    const char *key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    // Nothing has been stored yet, so this is the built-in default, given for both spellings of
    // the key.
    EXPECT_EQ(DefaultValue(HKEY_LOCAL_MACHINE, key, "ProgramFilesDir"), "\\opt");
    EXPECT_EQ(DefaultValue(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion", "programfilesdir"),
              "\\opt");
    // The built-in answer covers the one value name; another name in the same key is still
    // missing.
    EXPECT_EQ(DefaultValue(HKEY_LOCAL_MACHINE, key, "OtherValue"), "<none>");
    HKEY open;
    // The key and its parent SOFTWARE can be opened although no store entry created them, so code
    // that opens the key before querying the value works with an empty store.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &open), ERROR_SUCCESS);
    RegCloseKey(open);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_QUERY_VALUE, &open), ERROR_SUCCESS);
    RegCloseKey(open);
    /* The user's own choice in the store... */
    WriteFile("config/qel/registry", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
                                     "ProgramFilesDir=/usr/local/programs\n");
    // The file was changed without the registry functions, and the next query already sees it. The
    // folder is written with slashes in the setting and comes back with backslashes.
    EXPECT_EQ(DefaultValue(HKEY_LOCAL_MACHINE, key, "ProgramFilesDir"), "\\usr\\local\\programs");
    /* ...gives way to the environment's. */
    setenv("QEL_PROGRAM_FILES", "/srv/programs", 1);
    // The order of precedence is the environment, then the store, then the built-in folder: the
    // store still holds /usr/local/programs at this point.
    EXPECT_EQ(DefaultValue(HKEY_LOCAL_MACHINE, key, "ProgramFilesDir"), "\\srv\\programs");
    unsetenv("QEL_PROGRAM_FILES");
}

TEST_F(Registry, AStoreThatCannotBeWrittenIsReported)
{
    // A plain file stands where the configuration folder should be, so no folder or store can be
    // created below it.
    WriteFile("config-file", "not a folder");
    setenv("XDG_CONFIG_HOME", Host("config-file").c_str(), 1);
    EXPECT_NE(SetDefault("qel.nowhere", "x"), ERROR_SUCCESS);
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "qel.nowhere"), "<none>");
    // RegSetValueA takes no type but REG_SZ. The specific error code shows that the type is what
    // is refused, since a failed write could be expected here as well.
    EXPECT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "k", REG_EXPAND_SZ, "x", 1), ERROR_INVALID_PARAMETER);
}
