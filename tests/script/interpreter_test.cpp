/*
 * Runs whole scripts and judges the interpreter by its traces: the variables a script assigned and
 * the ordered list of calls in standIns. A table of small scripts covers blocks, conditions,
 * assignments and keywords, and separate tests cover the routing of commands, the state after
 * Abort and the example in the script reference. That last test reads the document from the source
 * tree, so its text and the expected calls have to change together.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "run/run_state.h"
#include "script/interpreter.h"
#include "script/script.h"
#include "script/stand_ins.h"
#include "script/tokens.h"
#include "support/files.h"

namespace {

/* Each script reports what ran through variables; expected lists name=value
   pairs, a value of 0 standing also for "never set". */
struct ScriptCase {
    const char *what;
    const char *script;
    std::vector<std::pair<const char *, int32_t>> expected;
};

// Some results need tracing. In the stray block case, skipping ends at the first }, so a and b are
// passed over, c=1 runs in the main block, and the next } ends it before d=1. An Else leaves the
// condition as it was, so two of them after a false If both run. An inner If 0 does not alter the
// outer If 1, whose Else stays skipped. A number is read up to its first other character (7abc
// gives 7), and !missing gives 1 because an unset name counts as 0.
const ScriptCase cases[] = {
    { "start keyword in any case", "setUP\n{\na=1\n}\n", { { "a", 1 } } },
    { "wrong start keyword", "Begin\n{\na=1\n}\n", { { "a", 0 } } },
    { "start line without block", "Setup\na=1\n{\nb=1\n}\n", { { "a", 0 }, { "b", 0 } } },
    { "comments before the start", "; note\n\n  Setup extra words\n{ rest\na=1\n}\nb=1\n", { { "a", 1 }, { "b", 0 } } },
    { "If of a variable holding 2, then Else", "Setup\n{\nv=2\nIf v\n{\na=1\n}\nElse\n{\nb=1\n}\n}\n", { { "a", 1 }, { "b", 0 } } },
    { "Else without If, twice after a false If",
      "Setup\n{\nElse\n{\na=1\n}\nIf 0\n{\nb=1\n}\nelse\n{\nc=1\n}\nELSE\n{\nd=1\n}\n}\n",
      { { "a", 1 }, { "b", 0 }, { "c", 1 }, { "d", 1 } } },
    { "false If skips nested blocks",
      "Setup\n{\nIf 0\n{\nIf 1\n{\na=1\n}\n{\nb=1\n}\n}\nc=1\n}\n", { { "a", 0 }, { "b", 0 }, { "c", 1 } } },
    { "nested condition keeps its own lastCondition",
      "Setup\n{\nIf 1\n{\nIf 0\n{\n}\n}\nElse\n{\na=1\n}\n}\n", { { "a", 0 } } },
    { "If consumes a line that is no block", "Setup\n{\nIf 1\na=1\nb=1\n}\n", { { "a", 0 }, { "b", 1 } } },
    { "stray block passed to the first }",
      "Setup\n{\n{\na=1\n{\nb=1\n}\nc=1\n}\nd=1\n", { { "a", 0 }, { "b", 0 }, { "c", 1 }, { "d", 0 } } },
    { "assignment forms",
      "Setup\n{\nx = 5\ny=x\nz = !x\nw = x \nq=7abc\nn=!missing\nm\n}\n",
      { { "x", 5 }, { "y", 5 }, { "z", 0 }, { "w", 0 }, { "q", 7 }, { "n", 1 }, { "m", 0 } } },
    { "keywords only match whole", "Setup\n{\nIfx 1\n{\na=1\n}\nIF 1\n{\nb=1\n}\n}\n", { { "a", 0 }, { "b", 1 } } },
    { "block without its } runs to the end", "Setup\n{\nIf 1\n{\na=1\n", { { "a", 1 } } },
    { "IfExists", "Setup\n{\nIfExists %%T\n{\na=1\n}\nIfExists \\no\\such\\path\n{\nb=1\n}\nElse\n{\nc=1\n}\n}\n",
      { { "a", 1 }, { "b", 0 }, { "c", 1 } } },
};

TEST(Interpreter, Scripts)
{
    // The cases reuse the same few variable names, so each one starts from a reset.
    for (const ScriptCase &c : cases) {
        ResetStandIns();
        RunScriptText(c.script);
        for (const auto &pair : c.expected)
            EXPECT_EQ(GetVariable(pair.first), pair.second) << c.what << ": " << pair.first;
    }
}

// Keywords are found in any case, as opendialog and enable show. The whole list is compared, so
// order counts too, and UnknownWord must pass without a call and without ending the script.
TEST(Interpreter, CommandTableRoutesToEachCommand)
{
    ResetStandIns();
    RunScriptText("Setup\n{\nopendialog Welcome\nSetText $3 hi\nNewGroup Tools\nenable $1\n"
                  "Run \"prog a\"\nRunWait prog\nBrowseDestination Pick\nUnknownWord here\n}\n");
    const std::vector<std::string> expected = {
        "OpenDialog Welcome", "SetText $3", "NewGroup Tools", "Enable $1",
        "RunProgram 0 prog a", "RunProgram 1 prog", "Browse Pick",
    };
    EXPECT_EQ(standIns.calls, expected);
}

// Abort sits in a nested block, so the test covers both the rest of that block (b, OpenDialog) and
// the lines of the main block after it (c). Even a, set before the abort, reads as 0 afterwards.
TEST(Interpreter, AbortTakesOverEveryLaterLine)
{
    ResetStandIns();
    mainWindow = (HWND)0x1234;
    RunScriptText("Setup\n{\na=1\nIf 1\n{\nAbort\nb=1\nOpenDialog X\n}\n{\n}\nc=1\n}\n");
    mainWindow = 0;
    EXPECT_EQ(quitting, 1);
    EXPECT_EQ(GetVariable("a"), 0) << "the variable table is released";
    EXPECT_EQ(GetVariable("b"), 0);
    EXPECT_EQ(GetVariable("c"), 0);
    for (const std::string &call : standIns.calls)
        EXPECT_EQ(call, "AbortDialogs") << "nothing but the aborts reaches the dialogs";
    // The loop above would also pass on an empty list, so at least one abort is required; how many
    // there are is left open.
    EXPECT_GE(standIns.calls.size(), 1u);
    // The flag outlives the script and would otherwise still be set when later tests run theirs.
    quitting = 0;
}

} // namespace

namespace {

/* The complete example of the script reference runs its main block. */
TEST(Interpreter, ReferenceExampleRuns)
{
    // The test fails, rather than being skipped, when this variable is not set.
    const char *source = getenv("QEL_SOURCE_DIR");
    ASSERT_TRUE(source);
    FILE *f = fopen((std::string(source) + "/docs/SCRIPT.md").c_str(), "rb");
    ASSERT_TRUE(f);
    std::string doc;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        doc.append(chunk, n);
    fclose(f);
    size_t at = doc.find("## A complete example");
    ASSERT_NE(at, std::string::npos);
    // The example's opening fence must carry no language name: the search wants three backticks
    // directly followed by a newline, and the 4 steps over them.
    size_t start = doc.find("```\n", at) + 4;
    std::string script = doc.substr(start, doc.find("```", start) - start);

    ResetStandIns();
    RunScriptText(script.c_str());
    const std::vector<std::string> expected = {
        "OpenDialog Welcome", "OpenDialog Licence", "OpenDialog Destination", "OpenDialog Progress", "OpenDialog Finish",
    };
    EXPECT_EQ(standIns.calls, expected);
    // Both sides are compared with forward slashes; the last one is the separator that
    // SetDestination adds.
    EXPECT_EQ(ShownPath(destinationFolder), std::string(GetToken("x \"%%PQel Demo\"", 1)) + "/");
}

} // namespace
