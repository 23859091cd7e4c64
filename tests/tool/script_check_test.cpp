/* The builder's check of install scripts (qel lint, qel a --sfx, qel sfx):
   each bad script with its message and line, against the dialogs of the
   module itself, its own or a standard one, Windows or Linux. */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sys/stat.h>

#include "tool/tool_run.h"
#include "tool/windows_module.h"

namespace {

namespace fs = std::filesystem;

/* A script that passes: every line a case changes is numbered. */
std::string Clean(const std::string &main = "OpenDialog Welcome\nInclude *.*\nExtract\n", const std::string &more = "")
{
    return "Setup\n{\n" + main + "}\nWelcome:$1\n{\nCloseDialog\n}\nWelcome:$2\n{\nAbort\n}\n" + more;
}

// One row of the table below: a script with a mistake and what the tool must say about it. The
// last two members have defaults, so a row that needs neither the installer's files nor a count of
// the findings ends after the error flag.
struct BadScript {
    const char *what;
    std::string script;
    int line;
    std::string message; /* after "s.txt:LINE: " */
    // True expects exit code 1, false expects 0. A row with false therefore has "warning: " at the
    // start of its message, since a warning alone does not make the run fail.
    bool error;
    // Paths are written with "/", while the messages show the same names with a backslash, as in
    // bin/tool and bin\tool. The mask checks need these rows, because whether a mask matches
    // depends on the names in the archive, which a lint of the script alone does not have.
    std::vector<std::string> files = {}; /* the installer's files: checked by qel a --sfx, which has them */
    // Counts the messages that carry a line number, not the summary at the end. 0 means the number
    // is not checked, so it cannot be used to demand that there are no messages.
    int findings = 0;                    /* when not 0: all there is to say, the mistake's consequences left out */
};

const BadScript badScripts[] = {
    /* what the installer would run nothing for, or stop in */
    {"no start line", "{\nInclude *.*\nExtract\n}\n", 1,
     "the script must begin with the line \"Setup\" (not \"{\"); without it the installer runs nothing", true},
    {"no main block", "Setup\nInclude *.*\nExtract\n", 2, "the line after \"Setup\" must be \"{\"", true},
    {"the main block unclosed", "Setup\n{\nInclude *.*\nExtract\n", 2,
     "the main block has no \"}\": it runs to the end of the script", true},
    {"an empty script", "; nothing but a comment\n", 1, "the script is empty", true},
    {"a misspelt dialog", Clean("OpenDialog Welcom\nInclude *.*\nExtract\n"), 3,
     "no dialog \"Welcom\" in the module; did you mean \"Welcome\"?", true},
    {"a control the dialog lacks",
     Clean("OpenDialog Welcome\nOpenDialog Destination\nInclude *.*\nExtract\n",
           "Destination:$1\n{\nSetDestination $999\nCloseDialog\n}\nDestination:$2\n{\nAbort\n}\n"),
     18, "the dialog \"Destination\" has no control 999 (its controls: 100, 101, 103, 102, 104, 10, 1, 2)", true},
    {"a misspelt command in the Cancel block", "Setup\n{\nOpenDialog Welcome\nInclude *.*\nExtract\n}\n"
                                               "Welcome:$1\n{\nCloseDialog\n}\nWelcome:$2\n{\nAbrot\n}\n",
     13, "unknown command \"Abrot\"; did you mean \"Abort\"?", true},
    {"a misspelt Include", Clean("OpenDialog Welcome\nIncldue *.*\nExtract\n"), 4,
     "unknown command \"Incldue\"; did you mean \"Include\"?", true},
    {"a command nothing like another", Clean("OpenDialog Welcome\nInclude *.*\nExtract\nFrobnicate now\n"), 6,
     "unknown command \"Frobnicate\": the installer ignores this line", true},
    {"no Extract", "Setup\n{\nInclude *.*\n}\n", 1, "the script has no Extract, so the installer installs nothing",
     true},
    {"an Extract that never runs", "Setup\n{\nInclude *.*\n}\nProgress:$1\n{\nExtract\nCloseDialog\n}\n", 7,
     "this Extract never runs: no block that runs opens the dialog \"Progress\"", true},
    {"an Extract that selects nothing", "Setup\n{\nExtract\n}\n", 3,
     "Extract selects nothing: no Include runs (Include *.* selects every file)", true},
    {"a dialog that never closes", "Setup\n{\nInclude *.*\nExtract\nOpenDialog Finish\n}\n", 5,
     "the dialog \"Finish\" never closes: none of its blocks has CloseDialog or Abort", true},
    {"If without its block", Clean("OpenDialog Welcome\nInclude *.*\nIf Silent\nExtract\n"), 5,
     "If needs its block on the next line, beginning with \"{\"; the line after it is consumed without being run",
     true, {}, 1},
    {"SetText without a comma", Clean("OpenDialog Welcome\nInclude *.*\nExtract\n", "Welcome:\n{\nSetText $101 \"Hi\"\n}\n"),
     17, "SetText $101 has no comma, so its text must be the block that follows", true},
    {"Enable without a control", Clean("OpenDialog Welcome\nInclude *.*\nExtract\n", "Welcome:\n{\nEnable 1\n}\n"), 17,
     "Enable needs a control first ($100); this line does nothing", true},
    {"a blank after the colon", Clean("OpenDialog Welcome\nInclude *.*\nExtract\n", "Welcome: $1\n{\nCloseDialog\n}\n"),
     15, "a blank after the colon makes this the initialisation block of Welcome; write Welcome:$1", true},
    {"a blank before the colon", Clean("OpenDialog Welcome\nInclude *.*\nExtract\n", "Welcome :$1\n{\nCloseDialog\n}\n"),
     15, "a blank before the colon", true},
    {"a block for a control the dialog lacks",
     Clean("OpenDialog Welcome\nInclude *.*\nExtract\n", "Welcome:$103\n{\nCloseDialog\n}\n"), 15,
     "the dialog \"Welcome\" has no control 103, so this block never runs", true},
    {"a header without its colon", Clean("OpenDialog Welcome\nInclude *.*\nExtract\n", "Welcome$1\n{\nCloseDialog\n}\n"),
     15, "\"Welcome$1\" is no block header (Name: or Name:$id), so the block after it never runs", true},
    {"a header in a block", "Setup\n{\nInclude *.*\nExtract\nWelcome:$1\n{\nCloseDialog\n}\n", 5,
     "a dialog block's header inside a block: a \"}\" is missing above", true},
    {"a dialog block's } missing, and nothing that follows from it",
     "Setup\n{\nOpenDialog Welcome\nInclude *.*\nExtract\n}\nWelcome:\n{\nSetText $100, \"x\"\nWelcome:$1\n{\n"
     "CloseDialog\n}\nWelcome:$2\n{\nAbort\n}\n",
     10, "a dialog block's header inside a block: a \"}\" is missing above it, so the block opened at line 8 runs on "
         "through the blocks below; add it before this line", true, {}, 1},
    {"SetText without a comma, and nothing that follows from it",
     "Setup\n{\nOpenDialog Welcome\nInclude *.*\nExtract\n}\nWelcome:$1\n{\nSetText $100 \"x\"\nCloseDialog\n}\n"
     "Welcome:$2\n{\nAbort\n}\n",
     9, "SetText $100 has no comma, so its text must be the block that follows", true, {}, 1},
    /* what would install nothing, or somewhere else */
    {"an Include after the Extract", Clean("OpenDialog Welcome\nExtract\nInclude *.*\n"), 4,
     "Extract selects nothing: the Include at line 5 comes after it, and Extract takes the masks given before it "
     "runs; move the Include above the Extract", true},
    {"an Include no file matches", Clean("OpenDialog Welcome\nInclude *.exe\nExtract\n"), 4,
     "Include *.exe matches no file of the archive (such as a.txt, bin\\tool); Extract installs nothing", true,
     {"a.txt", "bin/tool"}},
    {"typographic quotation marks", Clean("OpenDialog Welcome\nSetDestination \xE2\x80\x9C%%PMy Tool\xE2\x80\x9D\n"
                                          "Include *.*\nExtract\n"),
     4, "the mark \xE2\x80\x9C is not the script's quotation mark: the installer keeps it as a character (and splits "
        "the text at its blanks); write \"%%PMy Tool\"", true},
    {"apostrophes for quotation marks", Clean("OpenDialog Welcome\nSetDestination '%%PMy Tool'\nInclude *.*\nExtract\n"),
     4, "the mark ' is not the script's quotation mark", true},
    {"an environment reference nothing expands",
     Clean("OpenDialog Welcome\nSetDestination \"%ProgramFiles%\\My Tool\"\nInclude *.*\nExtract\n"), 4,
     "%ProgramFiles% stays as written here, a folder of that name: only Run and RunWait expand the environment's "
     "%NAME%; the program-files folder is %%P", true},
    {"%%p in small letters", Clean("OpenDialog Welcome\nSetDestination \"%%pMy Tool\"\nInclude *.*\nExtract\n"), 4,
     "%%p is no sequence of the installer's, which are in capitals: it stays as written; write %%P", true},
    {"a progress bar the dialog lacks", Clean("OpenDialog Welcome\nInclude *.*\nExtract\n", "Welcome:\n{\nExtract $100 $106\n}\n"),
     17, "the dialog \"Welcome\" has no control 106 (its controls: 100, 101, 1, 2)", true},
    {"a quotation mark left open",
     Clean("OpenDialog Welcome\nInclude *.*\nExtract\nNewGroup Tools\nAddGroupItem \"%%Dtool\" \"Tool\n"), 7,
     "the quotation mark before \"Tool\" is not closed, so its text runs to the end of the line", true},
    {"a quotation mark inside a word",
     Clean("OpenDialog Welcome\nInclude *.*\nExtract\nNewGroup Tools\nAddGroupItem \"%%Dtool \"Tool\"\n"), 7,
     "the installer drops \"Tool\"\" after the quotation mark that closes \"%%Dtool \"; put it inside the marks, or a "
     "blank before it", true},
    /* what is likely a mistake, and builds */
    {"a variable never set", Clean("OpenDialog Welcome\nInclude *.*\nExtract\nIf wantIcns\n{\nNewGroup Demo\n}\n",
                                   "Welcome:\n{\nwantIcons = 1\n}\n"),
     6, "warning: the variable \"wantIcns\" is never set, so it is always 0; did you mean \"wantIcons\"?", false},
    {"a variable in the wrong letter case", Clean("OpenDialog Welcome\nInclude *.*\nExtract\nIf extractOk\n{\nRun x\n}\n"),
     6, "warning: the variable \"extractOk\" is never set, so it is always 0; did you mean \"ExtractOk\"?", false},
    {"Cancel without a block", "Setup\n{\nOpenDialog Welcome\nInclude *.*\nExtract\n}\nWelcome:$1\n{\nCloseDialog\n}\n",
     3, "warning: Cancel (control 2) of the dialog \"Welcome\" does nothing, nor do Escape and the close box: give it a "
        "block Welcome:$2", false},
    {"a block after no command", Clean("OpenDialog Welcome\nInclude *.*\nExtract\n{\nRun x\n}\n"), 6,
     "warning: a block after no command that takes one (If, IfExists, IfLanguage, Else, SetText): the installer passes over it",
     false},
    {"a line outside every block", Clean("OpenDialog Welcome\nInclude *.*\nExtract\n", "Run x\n"), 15,
     "warning: outside every block: the installer never runs this line", false},
    {"a block that comes second", Clean("OpenDialog Welcome\nInclude *.*\nExtract\n", "Welcome:$1\n{\nAbort\n}\n"), 15,
     "warning: this block never runs: the one at line 7 answers the same dialog and control, and comes first", false},
    {"a control after CloseDialog",
     "Setup\n{\nOpenDialog Welcome\nInclude *.*\nExtract\n}\nWelcome:$1\n{\nCloseDialog\nSetText $100, \"x\"\n}\n"
     "Welcome:$2\n{\nAbort\n}\n",
     10, "warning: after CloseDialog, $100 names no control", false},
    {"a control in the main block", Clean("OpenDialog Welcome\nInclude *.*\nExtract\nDisable $1\n"), 6,
     "warning: $1 in the main block names no control: the main block runs without a dialog", false},
    {"a blank at the end of an assignment", Clean("OpenDialog Welcome\nInclude *.*\nExtract\nx = Silent \n"), 6,
     "warning: the value \"Silent \" ends in a blank, which belongs to the variable's name; remove it", false},
    {"a button's block of the password dialog",
     Clean("OpenDialog Welcome\nInclude *.*\nExtract\n", "Password:\n{\nSetText $0, Kennwort\n}\nPassword:$1\n{\nCloseDialog\n}\n"),
     19, "warning: the password dialog runs no blocks of the script for its buttons, only its initialisation block",
     false},
    {"blocks of a dialog never opened", Clean("Include *.*\nExtract\n"), 6,
     "warning: no block that runs opens the dialog \"Welcome\", so its blocks never run", false},
    {"a blank at the end of a control's value",
     Clean("OpenDialog Welcome\nInclude *.*\nExtract\n", "Welcome:\n{\nwantIcons = $101 \n}\n"), 17,
     "warning: the value \"$101 \" ends in a blank: the installer passes over it here, but after a variable's name it "
     "would be part of the name; remove it", false},
    {"a mask that misses names with more dots", Clean("OpenDialog Welcome\nInclude *.*\nExclude *.gz\nExtract\n"), 5,
     "warning: Exclude *.gz misses 2 of the archive's names that a reader would take it to match "
     "(doc\\README.Debian.gz, doc\\changelog.Debian.gz): the installer's * stops at the first dot of a name; add "
     "Exclude *.*.gz", false, {"a.gz", "doc/changelog.Debian.gz", "doc/README.Debian.gz"}},
    {"a name meant in every folder", Clean("OpenDialog Welcome\nInclude *.*\nExclude readme.txt\nExtract\n"), 5,
     "warning: Exclude readme.txt misses 1 of the archive's names that a reader would take it to match "
     "(doc\\readme.txt): a mask without a wildcard matches in the top folder only, one with a wildcard in every folder "
     "below too: Exclude readme.tx?", false, {"readme.txt", "doc/readme.txt"}},
    {"a Windows variable on Linux", Clean("OpenDialog Welcome\nInclude *.*\nExtract\nRun \"%windir%\\notepad.exe\"\n"),
     6, "warning: %windir% is not set on Linux, where it stays as written and names no program; put the line in If "
        "Windows { ... }, or use the script's %%D, %%P or %%T", false},
    {"a password written into the script", Clean("SetPassword \"Sesame\"\nOpenDialog Welcome\nInclude *.*\nExtract\n"),
     3, "warning: SetPassword with the password written out: it stands in the installer as plain text", false},
    {"a fourth word AddGroupItem does not know",
     Clean("OpenDialog Welcome\nInclude *.*\nExtract\nNewGroup Tools\nAddGroupItem \"%%Dtool\" Tool \"\" terminl\n"), 7,
     "warning: AddGroupItem takes a command line, a name and an icon, and then only the word terminal", false},
    {"IfLanguage without a language", Clean("OpenDialog Welcome\nInclude *.*\nExtract\nIfLanguage\n{\nRun x\n}\n"),
     6, "warning: IfLanguage without a language is never true", false},
    {"IfLanguage of no language tag", Clean("OpenDialog Welcome\nInclude *.*\nExtract\nIfLanguage de, Deutsch!\n{\nRun x\n}\n"),
     6, "warning: \"Deutsch!\" is no language tag (de, pt-BR), so it matches no language", false},
    {"a Messages block of no language tag",
     Clean("OpenDialog Welcome\nInclude *.*\nExtract\n", "Messages:de DE\n{\nDamagedInstaller \"Kaputt\"\n}\n"), 15,
     "\"de DE\" is no language tag (de, pt-BR), so no installer shows these messages", true},
    {"a message the installer has not", Clean("OpenDialog Welcome\nInclude *.*\nExtract\n", "Messages:\n{\nDiskFull \"x\"\n}\n"),
     17, "warning: \"DiskFull\" is none of the installer's messages (DamagedInstaller, NoVolumeName, NotAVolume, "
         "DamagedVolume, NoContinuation): this line is never shown", false},
    {"a message given twice for one language",
     Clean("OpenDialog Welcome\nInclude *.*\nExtract\n",
           "Messages:pt-BR\n{\nNotAVolume \"a\"\n}\nMessages:pt_br\n{\nnotavolume \"b\"\n}\n"),
     21, "warning: this text is never shown: line 17 gives notavolume for the same language, and comes first", false},
    {"a line cut at 255 characters", Clean("OpenDialog Welcome\nInclude *.*\nExtract\nRun \"" + std::string(260, 'x') + "\"\n"),
     6, "warning: longer than 255 characters", false},
};

// Runs each row of the table through the tool and compares the exit code, the message with its
// line and, where the row gives one, the number of findings. Rows with files build an installer,
// the others only lint. A last script with two mistakes is compared as a whole, to pin down the
// order and the absence of extra messages.
TEST(ScriptCheck, EachBadScriptIsNamedWithItsLine)
{
    // One folder serves all the rows, so whatever a row leaves behind is still there for the next.
    // That is why the files and the installer are removed after each run, while s.txt is simply
    // written again.
    TempDir t;
    for (const BadScript &c : badScripts) {
        SCOPED_TRACE(c.what);
        WriteFile(t / "s.txt", c.script);
        std::vector<std::string> args{"lint", "--module", ModulePath(), "s.txt"};
        // The names given to the tool on the command line: the first part of each path, once each.
        // The files a.gz, doc/changelog.Debian.gz and doc/README.Debian.gz give just a.gz and doc,
        // and the set keeps doc from being passed twice.
        std::set<std::string> tops;
        for (const std::string &file : c.files) {
            // For bin/tool this makes "bin/". For a name without a slash rfind returns npos, and
            // npos + 1 wraps to 0, so the folder part is empty and the file goes straight into the
            // temporary folder.
            MakeFolders(t / file.substr(0, file.rfind('/') + 1));
            WriteFile(t / file, "x");
            // Without a slash find returns npos, and substr then takes the whole name, so a file
            // at the top is its own entry.
            tops.insert(file.substr(0, file.find('/')));
        }
        // Only a build of an installer sees the names in the archive, so these rows replace the
        // lint command by qel a --sfx with the same script and module.
        if (!c.files.empty()) {
            if (!ModuleFits())
                continue; /* a build for the sanitizers: the module is too big to carry an archive */
            // "setup" is the installer to be written, and the names after it are what goes in. The
            // row's script is passed with -z, so the messages still name s.txt.
            args = {"a", "-z", "s.txt", "--sfx", ModulePath(), "setup"};
            args.insert(args.end(), tops.begin(), tops.end());
        }
        // The tool runs inside the temporary folder, so the relative names resolve there and the
        // messages start with plain "s.txt:" rather than a full path, which the searches below
        // rely on.
        RunResult lint = RunQel(args, t.path());
        // Two rows in succession use a folder doc. Were it left in place, the second row would
        // pack the .gz files of the first as well, and its archive would no longer be the one the
        // row describes.
        for (const std::string &top : tops)
            fs::remove_all(t / top);
        // A row with only warnings does write the installer, and the next build must not find it
        // there. Removing a file that does not exist is no error for fs::remove, so the lint rows
        // can pass here too.
        fs::remove(t / "setup");
        EXPECT_EQ(lint.exitCode, c.error ? 1 : 0) << lint.out;
        std::string expected = "s.txt:" + std::to_string(c.line) + ": " + c.message;
        EXPECT_NE(lint.out.find(expected), std::string::npos) << expected << "\nin\n" << lint.out;
        if (c.findings) {
            size_t found = 0;
            // "s.txt:" is six characters long, so at + 6 is the character after the colon. In
            // "s.txt:10: ..." that is a digit and counts; in a summary such as "s.txt: 2 errors"
            // it is a blank and does not. At the very end of the string the index yields a null
            // character, which is no digit. The cast is needed because isdigit is undefined for
            // negative values, and the output can hold bytes above 127.
            for (size_t at = lint.out.find("s.txt:"); at != std::string::npos; at = lint.out.find("s.txt:", at + 1))
                found += std::isdigit((unsigned char)lint.out[at + 6]) != 0;
            EXPECT_EQ(found, size_t(c.findings)) << lint.out;
        }
    }
    /* messages come in the order of the lines, one of each, and a mistake's
       consequences (no Include, no Welcome opened) are not said as well */
    WriteFile(t / "s.txt", Clean("OpenDialog Welcom\nIncldue *.*\nExtract\n"));
    RunResult lint = RunQel({"lint", "--module", ModulePath(), "s.txt"}, t.path());
    // Compared as a whole instead of searched, so that one message too many fails the test. The
    // summary line names no line number and gives the count, the platform and the path of the
    // module.
    EXPECT_EQ(lint.out, "s.txt:3: no dialog \"Welcom\" in the module; did you mean \"Welcome\"?\n"
                        "s.txt:4: unknown command \"Incldue\"; did you mean \"Include\"?\n"
                        "s.txt: 2 errors for the Linux module \"" + ModulePath() + "\"\n");
}

/* A script in UTF-8, with or without its byte-order mark, or in code page
   1252 is read as the installer reads it; a character no dialog can show is
   an error with its line and column, and a character that shows nothing is
   named by its code where a message quotes it. */
TEST(ScriptCheck, ScriptsInUtf8AndCodePage1252AndTheCharactersInThem)
{
    // The bytes are spelled out as UTF-8 so that the test does not depend on the encoding of the
    // source or the compiler's settings. The accented letters and the dash take two or three bytes
    // here, but one byte each in the code page 1252 case below.
    const std::string french = "SetText $100, \"Bienvenue \xc3\xa0 My Tool \xe2\x80\x94 caf\xc3\xa9\"\n";
    // Greek letters are not in code page 1252, so this line appears only in the two UTF-8 cases
    // and shows that reading is not limited to the characters of that code page.
    const std::string greek = "SetText $101, \"\xce\x9a\xce\xb1\xce\xbb\xcf\x8e\xcf\x82 \xce\xae\xcf\x81\xce\xb8\xce\xb1\xcf\x84\xce\xb5\"\n";
    struct Case {
        const char *what;
        // Some literals are closed and reopened right after a \x escape. Such an escape takes in
        // every hexadecimal digit that follows, so an "e" or "ac" directly behind it would become
        // part of the number; keep the break when editing these strings.
        std::string script;
        // Looked for as a part of the output. Where a column follows the line, it counts from 1:
        // in the fourth line of main, Run, the blank, the quotation mark and "tool" fill columns 1
        // to 9, so the control character after them is at 6:10. A letter of code page 1252 counts
        // as one column: after "caf" in columns 6 to 8 the accented letter is column 9 and the
        // byte behind it column 10.
        const char *said;
        int code;
    } cases[] = {
        {"UTF-8", Clean("OpenDialog Welcome\nInclude *.*\nExtract\n", "Welcome:\n{\n" + french + greek + "}\n"),
         "s.txt: no problems", 0},
        {"UTF-8 with its mark", "\xef\xbb\xbf" + Clean("OpenDialog Welcome\nInclude *.*\nExtract\n",
                                                         "Welcome:\n{\n" + french + greek + "}\n"),
         "s.txt: no problems", 0},
        {"code page 1252", Clean("OpenDialog Welcome\nInclude *.*\nExtract\n",
                                 "Welcome:\n{\nSetText $100, \"Bienvenue \xe0 My Tool \x97 caf\xe9, Gr\xfc\xdf" "e\"\n}\n"),
         "s.txt: no problems", 0},
        {"a control character", Clean("OpenDialog Welcome\nInclude *.*\nExtract\nRun \"tool\x01 x\"\n"),
         "s.txt:6:10: the installer cannot show U+0001, a control character; take it out", 1},
        {"an unassigned byte of code page 1252", Clean("OpenDialog Welcome\nInclude *.*\nExtract\nRun \"caf\xe9\x81\"\n"),
         "s.txt:6:10: the installer cannot show U+0081, a control character", 1},
        {"a byte that is no UTF-8 after the mark", "\xef\xbb\xbf" + Clean("OpenDialog Welcome\nInclude *.*\nExtract\nRun \"caf\xe9\"\n"),
         "s.txt:6:9: the installer cannot show a byte that is no UTF-8; save the script in UTF-8", 1},
        {"an invisible character in a keyword", Clean("OpenDialog Welcome\nInclude *.*\nExtr\xe2\x80\x8b" "act\n"),
         "s.txt:5: unknown command \"Extr<U+200B>act\"", 1},
    };
    TempDir t;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(t / "s.txt", c.script);
        RunResult lint = RunQel({"lint", "--module", ModulePath(), "s.txt"}, t.path());
        EXPECT_EQ(lint.exitCode, c.code) << lint.out;
        EXPECT_NE(lint.out.find(c.said), std::string::npos) << c.said << "\nin\n" << lint.out;
    }
}

/* The demo's script and the smallest useful one pass on both modules. */
TEST(ScriptCheck, GoodScriptsPass)
{
    TempDir t;
    // This script opens no dialog, so it needs no blocks for buttons and no Abort; an Include
    // before an Extract in the main block is enough to pass.
    WriteFile(t / "small.txt", "Setup\n{\nSetDestination \"%%PMy Tool\"\nInclude *.*\nExtract\n}\n");
    std::vector<std::string> modules{ModulePath()};
    // The Windows module is looked for when the test runs, and without it only the Linux one is
    // checked, with no sign of it in the result. The two modules go through the same scripts, so a
    // control or dialog missing from just one of them shows up here.
    if (fs::exists(QEL_WIN32_MODULE))
        modules.push_back(QEL_WIN32_MODULE);
    for (const std::string &module : modules)
        for (const std::string &script : {std::string(QEL_SOURCE_DIR) + "/examples/install.txt",
                                          std::string(QEL_SOURCE_DIR) + "/examples/install-languages.txt",
                                          t / "small.txt"}) {
            RunResult lint = RunQel({"lint", "--module", module, script}, t.path());
            EXPECT_EQ(lint.exitCode, 0) << lint.out;
            // The text stops before the platform and the module's name, so the same search fits
            // both modules. It also rules out warnings, which would leave the exit code at 0.
            EXPECT_NE(lint.out.find(": no problems for the "), std::string::npos) << lint.out;
        }
}

/* A module's own dialogs count, as the module reads them: a Windows module
   of either template form, and a Linux module built from its own .rc; the
   standard dialogs are no dialogs of theirs. */
TEST(ScriptCheck, AModuleIsCheckedAgainstItsOwnDialogs)
{
    TempDir t;
    // The two dialogs differ in the last value so that one module covers both template forms.
    // Control 300 belongs to Custom alone and 400 to Other alone, which the check of wrong.txt
    // below depends on. The -1 in Custom is not among the controls that the message there lists.
    WriteFile(t / "custom.exe", WindowsModule({{"Custom", {300, 1, 2, -1}, false}, {"Other", {1, 2, 400}, true}}, ""));
    WriteFile(t / "ok.txt", "Setup\n{\nOpenDialog Custom\nOpenDialog Other\nInclude *.*\nExtract\n}\n"
                            "Custom:$1\n{\nSetText $300, \"x\"\nCloseDialog\n}\nCustom:$2\n{\nAbort\n}\n"
                            "Other:$1\n{\nSetText $400, \"y\"\nCloseDialog\n}\nOther:$2\n{\nAbort\n}\n");
    // The default script opens Welcome, which neither module here has. It has to fail on both, or
    // the tool would be falling back on the standard dialogs.
    WriteFile(t / "standard.txt", Clean());
    std::vector<std::string> modules{"custom.exe"};
#ifdef QEL_CUSTOM_MODULE
    // The script and the module are added together, because the loop picks ok-linux.txt for any
    // module other than custom.exe. Adding one without the other would leave the loop with a file
    // that is not there.
    WriteFile(t / "ok-linux.txt", ReadFile(std::string(QEL_SOURCE_DIR) + "/tests/tool/custom_module/script.txt"));
    modules.push_back(QEL_CUSTOM_MODULE);
#endif
    for (const std::string &module : modules) {
        SCOPED_TRACE(module);
        bool windows = module == "custom.exe";
        RunResult ok = RunQel({"lint", "--module", module, windows ? "ok.txt" : "ok-linux.txt"}, t.path());
        EXPECT_EQ(ok.exitCode, 0) << ok.out;
        RunResult standard = RunQel({"lint", "--module", module, "standard.txt"}, t.path());
        EXPECT_EQ(standard.exitCode, 1) << standard.out;
        // The search ends where the list of dialogs begins, since that list differs from module to
        // module.
        EXPECT_NE(standard.out.find("standard.txt:3: no dialog \"Welcome\" in the module (its dialogs for scripts: "),
                  std::string::npos)
            << standard.out;
    }
    WriteFile(t / "wrong.txt", "Setup\n{\nOpenDialog Custom\nInclude *.*\nExtract\n}\nCustom:$1\n{\nSetText $400, \"x\"\n"
                               "CloseDialog\n}\nCustom:$2\n{\nAbort\n}\n");
    RunResult wrong = RunQel({"lint", "--module", "custom.exe", "wrong.txt"}, t.path());
    EXPECT_NE(wrong.out.find("wrong.txt:9: the dialog \"Custom\" has no control 400 (its controls: 300, 1, 2)"),
              std::string::npos)
        << wrong.out;
}

/* --sfx takes a module and nothing else, and an installer needs a script:
   the comment, or the module's own (which wins, with a warning). Errors
   refuse the installer, warnings do not. */
TEST(ScriptCheck, TheBuilderRefusesWhatWouldNotInstall)
{
    TempDir t;
    WriteFile(t / "a.txt", "payload");
    WriteFile(t / "good.txt", Clean());
    // The variable nobody is never set, which is worth a warning only. This script thus shows that
    // a build goes on after a warning.
    WriteFile(t / "warned.txt", Clean("OpenDialog Welcome\nInclude *.*\nExtract\nIf nobody\n{\nRun x\n}\n"));
    WriteFile(t / "bad.txt", Clean("OpenDialog Welcom\nInclude *.*\nExtract\n"));
    WriteFile(t / "own.exe", WindowsModule({{"Welcome", {1, 2}, false}}, "Setup\n{\nInclude *.*\nExtract\n}\n"));
    WriteFile(t / "own-bad.exe", WindowsModule({{"Welcome", {1, 2}, false}}, "Setup\n{\nExtract\n}\n"));
    struct Case {
        // The last entry has to be the module, the value of --sfx: the trace and the test for
        // skipping a case both read it from there.
        std::vector<std::string> options;
        // Decides two things: the exit code, and whether the installer may exist afterwards. The
        // case that gives bad.txt along with own.exe expects 0, because the module's script is the
        // one that runs and the mistake in bad.txt does no harm there.
        int status;
        const char *says; /* empty: nothing at all */
    } cases[] = {
        {{"-z", "good.txt", "--sfx", ModulePath()}, 0, ""},
        {{"-z", "warned.txt", "--sfx", ModulePath()}, 0, "warned.txt:6: warning: the variable \"nobody\" is never set"},
        {{"-z", "bad.txt", "--sfx", ModulePath()}, 1,
         "bad.txt:3: no dialog \"Welcom\" in the module; did you mean \"Welcome\"?\n"},
        {{"--sfx", ModulePath()}, 1, "an installer needs a script, and the module"},
        {{"-z", "good.txt", "--sfx", "bad.txt"}, 1,
         "\"bad.txt\" is no installer module: it is neither a Windows nor a Linux program; give qelsfx (Linux) or "
         "qelsfx.exe (Windows); nothing was written"},
        {{"-z", "good.txt", "--sfx", "/bin/true"}, 1, "it is a Linux program without the installer's resource tables"},
        {{"--sfx", "own.exe"}, 0, "the module has no manifest or no version information to rewrite"},
        {{"-z", "bad.txt", "--sfx", "own.exe"}, 0, "carries a script of its own, which the installer runs instead of "
                                                   "\"bad.txt\""},
        {{"--sfx", "own-bad.exe"}, 1, "own-bad.exe (its script resource):3: Extract selects nothing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options[c.options.size() - 1] + " " + c.options[0]);
        // Only cases with the real module are skipped. Those with small made-up modules, or with a
        // file that is no module, run in every build.
        if (c.options.back() == ModulePath() && !ModuleFits())
            continue; /* a build for the sanitizers: the module is too big to carry an archive */
        // An installer left by an earlier case would make a refused one look as if it had been
        // written, and the check at the end of the loop would fail.
        fs::remove(t / "setup");
        std::vector<std::string> args{"a"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"setup", "a.txt"});
        RunResult add = RunQel(args, t.path());
        EXPECT_EQ(add.exitCode, c.status) << add.out;
        // An empty text is not searched for, as it would be found in any output. It demands
        // silence instead: a good script and a good module give no message at all.
        if (*c.says)
            EXPECT_NE(add.out.find(c.says), std::string::npos) << add.out;
        else
            EXPECT_EQ(add.out, "");
        // Ties the file to the exit code in both directions: a refusal must leave nothing behind,
        // and a build with mere warnings must still deliver.
        EXPECT_EQ(fs::exists(t / "setup"), c.status == 0);
    }
}

/* qel sfx makes an installer of an archive after the same check, and joins
   an installer's archive to another module; a split archive is for
   qel a --sfx -v. */
TEST(ScriptCheck, AnExistingArchiveBecomesAnInstaller)
{
    TempDir t;
    MakeFolders(t / "tree");
    WriteFile(t / "tree/a.txt", "payload");
    WriteFile(t / "good.txt", Clean());
    WriteFile(t / "bad.txt", "Setup\n{\nIncldue *.*\nExtract\n}\n");
    ASSERT_EQ(RunQel({"a", "-m5", "-z", "good.txt", "good.qel", "tree"}, t.path()).exitCode, 0);
    // The script has an unknown command, yet this must succeed: without --sfx the text is an
    // ordinary comment and is not checked. The check comes when qel sfx makes an installer of the
    // archive, as the first case below shows.
    ASSERT_EQ(RunQel({"a", "-z", "bad.txt", "bad.qel", "tree"}, t.path()).exitCode, 0);
    ASSERT_EQ(RunQel({"a", "none.qel", "tree"}, t.path()).exitCode, 0);

    WriteFile(t / "first.exe", WindowsModule({{"Welcome", {1, 2}, false}}, ""));
    RunResult made = RunQel({"sfx", "--module", "first.exe", "good.qel", "setup"}, t.path());
    ASSERT_EQ(made.exitCode, 0) << made.out;
    // The installer is the module followed by the archive, byte for byte, so neither part is
    // altered when they are joined here.
    EXPECT_EQ(ReadFile(t / "setup"), ReadFile(t / "first.exe") + ReadFile(t / "good.qel"));
    struct stat info;
    // Must stop the test on failure, because info is not filled in then and the next line reads
    // it.
    ASSERT_EQ(stat((t / "setup").c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR);

    /* an installer's archive, joined to another module */
    WriteFile(t / "other.exe", WindowsModule({{"Welcome", {1, 2, 100}, true}}, ""));
    // The input is the installer made above, not a plain archive. The result has to hold other.exe
    // and the archive only, so the bytes of first.exe in front of the archive must have been left
    // out.
    RunResult moved = RunQel({"sfx", "--module", "other.exe", "setup", "setup.exe"}, t.path());
    ASSERT_EQ(moved.exitCode, 0) << moved.out;
    EXPECT_EQ(ReadFile(t / "setup.exe"), ReadFile(t / "other.exe") + ReadFile(t / "good.qel"));
    // Shows that the archive is found and tests well behind its new module, beyond the bytes being
    // equal.
    EXPECT_EQ(RunQel({"t", "setup.exe"}, t.path()).exitCode, 0);

    struct Case {
        const char *archive;
        const char *says;
    } cases[] = {
        {"bad.qel", "bad.qel (its comment):3: unknown command \"Incldue\"; did you mean \"Include\"?"},
        {"none.qel", "give the archive a script with qel a -z SCRIPT; nothing was written"},
        {"missing.qel", "cannot open \"missing.qel\""},
    };
    for (const Case &c : cases) {
        RunResult refused = RunQel({"sfx", "--module", "first.exe", c.archive, "refused"}, t.path());
        // Any code but 0 will do here; the message tells the three reasons apart.
        EXPECT_NE(refused.exitCode, 0) << refused.out;
        EXPECT_NE(refused.out.find(c.says), std::string::npos) << refused.out;
        // All the cases share this name, which works only as long as none of them writes it.
        EXPECT_FALSE(fs::exists(t / "refused"));
    }
    // Stored with -m0, the 50000 bytes cannot fit into a single volume of 20k, so the archive is
    // sure to be split.
    WriteFile(t / "big.bin", Noise(50000, 7));
    ASSERT_EQ(RunQel({"a", "-m0", "-v", "20k", "-z", "good.txt", "split.qel", "big.bin"}, t.path()).exitCode, 0);
    // Proves that there is a second volume before the refusal is tested. The archive also has a
    // good script, so a missing or bad one cannot be the reason for the refusal.
    ASSERT_TRUE(fs::exists(t / "split.q01"));
    RunResult split = RunQel({"sfx", "--module", "first.exe", "split.qel", "refused"}, t.path());
    EXPECT_EQ(split.exitCode, 1);
    EXPECT_NE(split.out.find("is the first volume of a split archive; make a split installer with qel a --sfx -v"),
              std::string::npos)
        << split.out;
}

/* The integrity record of an installer whose module has a script resource
   proves that resource too: qel a --sfx and qel sfx write it for the
   module they join, qel t calls a damaged one damaged, and joined to a
   module without one the record asks for none. */
TEST(ScriptCheck, AModulesScriptResourceIsProvedByTheRecord)
{
    TempDir t;
    WriteFile(t / "a.txt", "payload");
    // The same text serves as the module's resource and as the archive's comment, and the lambda
    // below searches for it to find the resource in the installer's bytes.
    const std::string script = "Setup\n{\nInclude *.*\nExtract\n}\n";
    WriteFile(t / "own.exe", WindowsModule({{"Welcome", {1, 2}, false}}, script));
    WriteFile(t / "plain.exe", WindowsModule({{"Welcome", {1, 2}, false}}, ""));
    WriteFile(t / "good.txt", script);
    // No -z is given, so the only script is the one in the module. The installer made two steps
    // further down has that resource and a comment as well, and both ways of making one must write
    // the record.
    ASSERT_EQ(RunQel({"a", "--sfx", "own.exe", "setup", "a.txt"}, t.path()).exitCode, 0);
    ASSERT_EQ(RunQel({"a", "-z", "good.txt", "plain.qel", "a.txt"}, t.path()).exitCode, 0);
    ASSERT_EQ(RunQel({"sfx", "--module", "own.exe", "plain.qel", "joined"}, t.path()).exitCode, 0);
    // Flips one bit within the script resource of a copy and returns what qel t says of the copy.
    // The length stays the same and the installer itself is left alone, so the later join can
    // still use it.
    auto damaged = [&](const std::string &installer) {
        std::string bytes = ReadFile(t / installer);
        size_t at = bytes.find(script);
        // The script may occur a second time as the archive's comment. The module comes first in
        // the file, so the first match must lie within its size; otherwise the damage would hit
        // the archive and prove nothing about the resource. EXPECT is used because the ASSERT
        // macros return without a value, which a lambda that returns a result cannot do.
        EXPECT_LT(at, ReadFile(t / "own.exe").size()) << "the resource lies in the module";
        bytes[at + 9] ^= 0x08; /* "*.*" becomes "*&*" */
        WriteFile(t / "damaged", bytes);
        return RunQel({"t", "damaged"}, t.path());
    };
    for (const char *installer : {"setup", "joined"}) {
        SCOPED_TRACE(installer);
        // The intact installer has to pass first, so that the failure of the copy can come only
        // from the flipped bit.
        EXPECT_EQ(RunQel({"t", installer}, t.path()).exitCode, 0);
        RunResult tested = damaged(installer);
        // Damage has a code of its own, 2, apart from the 1 with which scripts and modules are
        // refused in the other tests.
        EXPECT_EQ(tested.exitCode, 2);
        EXPECT_NE(tested.out.find("the script resource of its module, the install script, fails its check"),
                  std::string::npos)
            << tested.out;
    }
    // Starts from an installer whose record covers a script resource and joins its archive to a
    // module without one. If the record were carried over unchanged, the test of the result would
    // look for a resource that is gone.
    RunResult moved = RunQel({"sfx", "--module", "plain.exe", "joined", "moved"}, t.path());
    ASSERT_EQ(moved.exitCode, 0) << moved.out;
    EXPECT_EQ(RunQel({"t", "moved"}, t.path()).exitCode, 0) << "the record names no resource any more";
}

/* qel l --script prints the script an installer runs, byte for byte: the
   comment (stored or compressed), or the module's own, which wins. */
TEST(ScriptCheck, TheScriptIsListedAsItStands)
{
    TempDir t;
    WriteFile(t / "a.txt", "payload");
    // Mixes line ends on purpose, CR LF in the main block and LF elsewhere, and ends with a byte
    // that is not valid UTF-8. Any conversion of line ends or characters on the way in or out
    // would make the comparison fail.
    std::string script = Clean("OpenDialog Welcome\r\nInclude *.*\r\nExtract\r\n") + "; caf\xE9\n";
    WriteFile(t / "s.txt", script);
    WriteFile(t / "own.exe", WindowsModule({{"Welcome", {1, 2}, false}}, "Setup\n{\nInclude *.*\nExtract\n}\n"));
    ASSERT_EQ(RunQel({"a", "-m5", "-z", "s.txt", "packed.qel", "a.txt"}, t.path()).exitCode, 0);
    ASSERT_EQ(RunQel({"a", "-m0", "-z", "s.txt", "stored.qel", "a.txt"}, t.path()).exitCode, 0);
    // This installer has two scripts, the comment from s.txt and the one in own.exe. The table
    // expects the module's.
    ASSERT_EQ(RunQel({"a", "-z", "s.txt", "--sfx", "own.exe", "own-setup.exe", "a.txt"}, t.path()).exitCode, 0);
    ASSERT_EQ(RunQel({"a", "none.qel", "a.txt"}, t.path()).exitCode, 0);
    struct Case {
        const char *archive;
        int status;
        // The complete output, compared for equality, so a heading or an added newline would fail.
        // For the archive without a script it is the error message.
        std::string out;
    } cases[] = {
        {"packed.qel", 0, script},
        {"stored.qel", 0, script},
        {"own-setup.exe", 0, "Setup\n{\nInclude *.*\nExtract\n}\n"},
        {"none.qel", 1, "qel: \"none.qel\" has no script: no comment\n"},
    };
    for (const Case &c : cases) {
        RunResult list = RunQel({"l", "--script", c.archive}, t.path());
        EXPECT_EQ(list.exitCode, c.status) << c.archive;
        EXPECT_EQ(list.out, c.out) << c.archive;
    }
}

/* docs/SCRIPT.md's worked example is the demo's script, line for line. */
TEST(ScriptCheck, TheManualsExampleIsTheDemoScript)
{
    std::string manual = ReadFile(std::string(QEL_SOURCE_DIR) + "/docs/SCRIPT.md");
    // If the heading is renamed, find returns npos and substr throws, so the test fails instead of
    // comparing some other part of the manual.
    std::string heading = manual.substr(manual.find("## A complete example"));
    // The fence and its newline are four characters, so start is the first character of the
    // example. A fence with a language name after it does not match, so the example has to stay in
    // a plain one.
    size_t start = heading.find("```\n") + 4;
    // The text ends just before the closing fence and keeps its last newline, so the demo script
    // has to end in a newline too.
    std::string example = heading.substr(start, heading.find("```\n", start) - start);
    EXPECT_EQ(example, ReadFile(std::string(QEL_SOURCE_DIR) + "/examples/install.txt"));
}

} // namespace
