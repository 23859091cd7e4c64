#include <gtest/gtest.h>

#include <string>

#include "run/run_state.h"
#include "script/script.h"
#include "script/stand_ins.h"

namespace {

/* A script with blocks, conditions, quoting, expansion and assignments, and
   no command that reaches outside the process. */
const char seed[] =
    "Setup\n{\nv = 2\nIf !v\n{\nIf $3\n{\n}\n}\nElse\n{\nSetDestination \"%%P%%\"x, y\"\n}\n"
    "IfExists %%T\n{\n{\n}\n}\n$4 = !$4\nSetText $5, \"a,b\" c\nInclude *.*\nExtract $6\n}\n"
    "Dialog:$1\n{\nSetPassword $7\nCloseDialog\n}\n";

/* Damaged scripts must neither crash nor overrun (the sanitizer build
   checks the latter). Only characters the reader treats specially are put
   in, so no command that starts programs or deletes files can appear. */
TEST(DamagedScripts, RunWithoutHarm)
{
    const char specials[] = "{}\"%$!=, \n\r\t;xD";
    uint32_t state = 12345;
    for (int round = 0; round < 2000; round++) {
        std::string text = seed;
        int changes = 1 + round % 8;
        for (int i = 0; i < changes; i++) {
            state = state * 1103515245u + 12345u;
            size_t at = (state >> 8) % text.size();
            state = state * 1103515245u + 12345u;
            char c = specials[(state >> 8) % (sizeof specials - 1)];
            if (state & 0x10000)
                text.insert(at, round % 5 == 0 ? std::string(300, c) : std::string(1, c));
            else
                text[at] = c;
        }
        ResetStandIns();
        RunScriptText(text.c_str());
    }
    ResetStandIns();
}

} // namespace
