/*
 * A volume change that cannot go on ends the run with exit code 7 and never
 * loops: the next name does not fit, the dialog for a missing or a wrong
 * volume cannot be shown, or the next volume holds no file header. Where no
 * dialog says it, a message names the volume.
 */
#include <string>

#include "archive/volume.h"
#include "extract/driver_fixture.h"
#include "run/fatal.h"

using namespace qeltest;

using VolumeEndDeathTest = DriverTest;

TEST_F(VolumeEndDeathTest, AVolumeChangeThatCannotGoOnEndsWithCode7)
{
    Entry part = StoredFile("split.txt", "the first part");
    part.flags = ENTRY_CONTINUES;
    ArchiveBuilder first;
    first.MainFlags(MAIN_VOLUME).Add(part);
    const Bytes headerOnly = ArchiveBuilder().MainFlags(MAIN_VOLUME).Build();
    const Bytes notAVolume = BytesOf("this is no volume\n");
    std::string setup = Path("setup");
    for (char &c : setup)
        if (c == '/')
            c = '\\';

    struct Case {
        const char *what;
        std::string volumePath; /* modulePath while the first volume is read */
        const Bytes *next;      /* setup.q00, or none */
        int dialogResult;
        const char *stderrPattern;
    } cases[] = {
        {"no room for the next name", std::string(257, 'a'), nullptr, 1, "^fatal message 71\n$"},
        {"missing, and its dialog cannot be shown", setup, nullptr, 0, "^dialog NextVolume\n$"},
        {"wrong file, and its dialog cannot be shown", setup, &notAVolume, 0,
         "^dialog NotAVolume\nfatal message 72\n$"},
        {"no file header in it", setup, &headerOnly, 1, "fatal message 73\n$"},
    };
    AddIncludeMask("*.*");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Path("setup.q00"));
        if (c.next) {
            ASSERT_TRUE(WriteFile(Path("setup.q00"), *c.next));
        }
        snprintf(modulePath, sizeof modulePath, "%s", c.volumePath.c_str());
        testHost.dialogResult = c.dialogResult;
        testHost.onDialog = [](const std::string &name) { fprintf(stderr, "dialog %s\n", name.c_str()); };
        Open(first.Build());
        EXPECT_EXIT(ExtractFiles(), ::testing::ExitedWithCode(EXIT_NO_VOLUME), c.stderrPattern);
    }
}
