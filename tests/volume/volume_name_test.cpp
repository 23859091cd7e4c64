/*
 * Checks how the path in the shared modulePath buffer is turned, in place, into the next volume's
 * name, or refused when too long.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/volume.h"
#include "run/run_state.h"

namespace {

std::string Next(const std::string &path)
{
    strncpy(modulePath, path.c_str(), PATH_SIZE - 1);
    // strncpy leaves no terminating null when the path fills the count.
    modulePath[PATH_SIZE - 1] = 0;
    if (!NextVolumeName())
        return "<refused>";
    return modulePath;
}

} // namespace

TEST(VolumeName, FollowsTheNamingRule)
{
    // Digits carry leftwards: q09 gives q10, q99 gives r00. A dot in a folder name counts too, so
    // dir.v1\setup becomes dir.v00.
    struct Case {
        const char *path;
        const char *next;
    } cases[] = {
        {"C:\\setup\\setup.exe", "C:\\setup\\setup.q00"},
        {"C:\\setup\\SETUP.EXE", "C:\\setup\\SETUP.q00"},
        {"setup", "setup.q00"},
        {"setup.q00", "setup.q01"},
        {"setup.q09", "setup.q10"},
        {"setup.q99", "setup.r00"},
        {"setup.999", "setup.A00"},
        {"setup.dat", "setup.d00"},
        {"C:\\dir.v1\\setup", "C:\\dir.v00"},
        {"/home/user/setup.exe", "/home/user/setup.q00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Next(c.path), c.next) << c.path;
}

TEST(VolumeName, APathWithNoRoomForTheExtensionIsRefused)
{
    std::string longPath(257, 'a');
    EXPECT_EQ(Next(longPath), "<refused>");
    // 255 characters plus the four of ".q00" make 259, 260 bytes with the null.
    std::string fits(255, 'a');
    EXPECT_EQ(Next(fits), fits + ".q00");
}
