/* qel a interrupted while it writes leaves none of its temporary files. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/files.h"
#include "tool/tool_run.h"

namespace {

TEST(Interrupt, PackingStoppedBySignalLeavesNoTemporaryFile)
{
    TempDir t;
    std::string qel = QelBinary();
    ASSERT_EQ(Shell("head -c 100000000 /dev/urandom > '" + t / "big" + "'"), 0);
    for (const char *signal : {"INT", "TERM", "HUP"}) {
        SCOPED_TRACE(signal);
        /* stopped once its temporary file is there, then sent the signal (a
           job started in the background ignores SIGINT unless told not to) */
        Shell("cd '" + t.path() + "' && { env --default-signal=INT '" + qel +
              "' a -m5 -v 30m out.qel big >/dev/null 2>&1 & p=$!; "
              "n=0; until ls -A | grep -q '^.qel-' || [ $n -gt 3000 ]; do sleep 0.01; n=$((n+1)); done; "
              "kill -STOP $p; kill -" + signal +
              " $p; kill -CONT $p; wait $p; echo $? > status; }");
        EXPECT_GT(std::atoi(ReadFile(t / "status").c_str()), 128);
        EXPECT_EQ(TreeOf(t.path()), (std::vector<std::string>{"big", "status"}));
    }
}

} // namespace
