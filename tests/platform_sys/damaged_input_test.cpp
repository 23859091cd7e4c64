/* Outside input of every shape: nothing may crash, overrun or hang. Run
   under the sanitizers, these catch what a plain run would not. */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/linux/command_line.h"
#include "platform/platform.h"
#include "platform_sys/sandbox.h"

/* A random text built mostly from the characters that mean something to
   the parsers, so that the damage reaches past their first checks. */
static std::string RandomText(std::mt19937 &random, size_t most)
{
    // The sizeof alphabet - 1 below keeps the closing NUL out of the choice. Seven characters in
    // eight come from here and the eighth is a random byte, which may be NUL.
    static const char alphabet[] = "[](),\"\\% =#\n\tabcAB0\x80\xe9";
    std::string text(random() % (most + 1), ' ');
    for (char &c : text)
        c = random() % 8 ? alphabet[random() % (sizeof alphabet - 1)] : (char)(random() % 256);
    return text;
}

TEST(DamagedInput, CommandLinesAndExpansions)
{
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(1);
    setenv("QEL_T_DIR", "/opt/app", 1);
    for (int round = 0; round < 3000; round++) {
        std::string line = RandomText(random, 80);
        if (round % 3 == 0)
            line += "%QEL_T_DIR%";
        std::string text = line.c_str(); /* up to its first NUL */
        std::vector<char> buffer(text.size() + 1);
        // A text has at most 80 + 11 = 91 characters, which makes at most 46 items with blanks
        // between them. Neither limit can be reached, so a negative count is an error here.
        char *items[128];
        int count = SplitCommandLine(text.c_str(), buffer.data(), buffer.size(), items, 128);
        ASSERT_GE(count, 0);
        for (int i = 0; i < count; i++) {
            ASSERT_LE(strlen(items[i]), text.size());
        }
        char out[16];
        // Sizes run from 0 to 15, so many are too small for the expanded text. With size 0 there
        // is no room even for a terminator, and out is not read.
        DWORD size = (DWORD)(random() % sizeof out);
        ExpandEnvironmentStringsA(text.c_str(), out, size);
        if (size > 0) {
            ASSERT_LT(strlen(out), size);
        }
    }
}

class DamagedStores : public Sandbox {};

TEST_F(DamagedStores, RegistryFilesAndExecuteStrings)
{
    std::mt19937 random(2);
    DWORD instance = 0;
    ASSERT_EQ(DdeInitializeA(&instance, nullptr, APPCMD_CLIENTONLY, 0), (UINT)DMLERR_NO_ERROR);
    HSZ name = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
    HCONV conversation = DdeConnect(instance, name, name, nullptr);
    ASSERT_NE(conversation, nullptr);
    for (int round = 0; round < 150; round++) {
        // The valid header puts the random text inside the section of key k, where the open and
        // query below can reach it.
        WriteFile("config/qel/registry", "[HKEY_CLASSES_ROOT\\k]\n" + RandomText(random, 200));
        HKEY key;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "k", 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
            // Eight bytes are few enough that longer values also take the query's path for a
            // buffer that is too small.
            char data[8];
            DWORD size = sizeof data;
            RegQueryValueExA(key, nullptr, nullptr, nullptr, (LPBYTE)data, &size);
            RegCloseKey(key);
        }
        std::string text = RandomText(random, 40);
        RegSetValueA(HKEY_CLASSES_ROOT, ("k\\" + text).c_str(), REG_SZ, text.c_str(), 0);

        // Odd rounds first create a group, so that the random commands after it run with a group
        // present. The size passed below leaves out the terminator, so the server has to stop at
        // the given length.
        std::string command = round % 2 ? "[CreateGroup(g)]" + RandomText(random, 60) : RandomText(random, 60);
        HDDEDATA data = DdeClientTransaction((LPBYTE)command.data(), (DWORD)command.size(), conversation, nullptr, 0,
                                             XTYP_EXECUTE, 5000, nullptr);
        DdeFreeDataHandle(data);
    }
    DdeDisconnect(conversation);
    DdeFreeStringHandle(instance, name);
}
