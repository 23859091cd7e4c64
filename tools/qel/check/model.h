/*
 * What the checks of an install script share: its lines as the installer
 * reads them, the module's dialogs, the blocks the walk finds (what each
 * opens, closes, extracts, includes), the variables set and read, and the
 * diagnostics so far. The walk (walk.h) fills it line by line; the checks
 * of the whole script (checks.h) read it after.
 */
#ifndef QEL_TOOLS_CHECK_MODEL_H
#define QEL_TOOLS_CHECK_MODEL_H

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "module_resources.h"
#include "script_check.h"
#include "script_lines.h"

namespace qel {

/* The dialogs the module opens itself: blocks for them run when it does. */
extern const std::vector<std::string> messageDialogs;

/* The variables the installer sets for the script. */
extern const std::vector<std::string> installerVariables;

/* The names of the module's messages a Messages block may give. */
extern const std::vector<std::string> moduleMessages;

/* The command keywords as the command table spells them. */
extern const std::vector<std::string> commandKeywords;

/* Enter and Escape send these even without such a button. */
enum { ID_OK = 1, ID_CANCEL = 2 };

std::string Quoted(const std::string &text);
/* True when the word is a command keyword (any letter case). */
bool IsCommandKeyword(const std::string &word);
bool SameNoCase(const std::string &a, const std::string &b);
bool Contains(const std::vector<std::string> &list, const std::string &name);
std::string TrimEnd(std::string text);
std::string TrimStart(const std::string &text);
/* "1, 2, 100", or "none". */
std::string IdList(const std::vector<int> &ids);

/* The main block, or one dialog block, and what it does. */
struct Block {
    std::string dialog; /* upper-cased; empty for the main block */
    std::string shown;  /* the dialog's name as the script writes it */
    int id = 0;         /* the control it answers; 0 the initialisation */
    int line = 0;       /* the header (main block: the start line) */
    bool usable = true; /* a header the installer can match */
    bool closes = false, aborts = false;
    std::vector<int> extracts, includes;
    std::vector<std::pair<std::string, int>> opens; /* upper-cased names, lines */
};

/* Where the lines being read belong. */
struct Context {
    Block *block;
    const DialogTemplate *dialog; /* null in the main block and for a dialog the module lacks */
    std::string dialogName;
    bool main;
    bool message;        /* a message dialog's block: an extraction may be running */
    bool closed = false; /* CloseDialog came before, at this level */
    int platform = 0;    /* 1: the lines run only on Windows (If Windows), -1: only on Linux */
    int lastTest = 0;    /* the platform the last If at this level tested, for its Else */
};

/* An Include or Exclude mask as the script writes it. */
struct MaskUse {
    int line;
    std::string mask;
    bool include;
    Block *block;
};

struct ScriptModel {
    ScriptModel(const std::string &script, const ModuleResources &module);

    void Error(int line, const std::string &text) { found.push_back({line, true, text}); }
    void Warning(int line, const std::string &text) { found.push_back({line, false, text}); }
    size_t Count() const { return lines.size(); }
    bool Opens(size_t i) const { return i < Count() && lines[i].text[0] == '{'; }
    bool Closes(size_t i) const { return i < Count() && lines[i].text[0] == '}'; }

    Block *NewBlock(const std::string &dialog, const std::string &shown, int id, int line);

    /* A dialog's name as the script writes it (a Windows module keeps its
       names in capitals). */
    std::string Spelling(const std::string &name) const;

    /* The blocks of a dialog (upper-cased) that the installer can run. */
    std::vector<Block *> BlocksOf(const std::string &dialog) const;

    /* The error for a dialog the module does not have, with the nearest
       name or the module's own. */
    std::string NoDialog(const std::string &name) const;

    /* The module's dialog nearest to a name it lacks, or empty. */
    std::string NearDialog(const std::string &name) const;

    std::vector<ScriptLine> lines;
    const ModuleResources &module;
    std::vector<Diagnostic> found;
    std::vector<std::unique_ptr<Block>> blocks;
    std::vector<std::string> spellings;                 /* the dialog names the script writes */
    std::map<std::pair<std::string, int>, int> headers; /* dialog and control, its first line */
    std::map<std::string, int> messagesGiven; /* "TAG NAME" of a Messages block in capitals, its line */
    std::map<std::string, int> variablesSet;            /* name, first line setting it */
    std::vector<std::pair<std::string, int>> variablesRead;
    std::vector<MaskUse> masks;
    std::set<std::string> named, guessed; /* dialogs opened by their name, and by a misspelt one */
    const std::vector<std::string> *archiveNames = nullptr; /* the files the installer carries, when known */

    /* What runs, found after the walk (Reach). */
    int startLine = 0;
    std::set<Block *> reached;
    std::map<std::string, int> opened; /* dialog, first line opening it */
};

/* Fills reached and opened: the main block and the message dialogs' blocks
   run, and the blocks of every dialog a block that runs opens. */
void Reach(ScriptModel &model);

} // namespace qel

#endif
