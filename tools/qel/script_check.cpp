#include "script_check.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "near_miss.h"
#include "script/command_table.h"
#include "script/script.h"
#include "script/tokens.h"
#include "script_lines.h"
#include "run/messages.h"

namespace qel {

namespace {

#define KEYWORD_TEXT(name) #name,
const std::vector<std::string> commandKeywords = {SCRIPT_COMMANDS(KEYWORD_TEXT)};
#undef KEYWORD_TEXT

/* The dialogs the module opens itself: blocks for them run when it does. */
const std::vector<std::string> messageDialogs = {
    DIALOG_PASSWORD, DIALOG_OUT_OF_MEMORY, DIALOG_WRITE_ERROR, DIALOG_HEADER_ERROR, DIALOG_TRUNCATED,
    DIALOG_CANNOT_CREATE, DIALOG_CRC_ERROR, DIALOG_NOT_A_VOLUME, DIALOG_NEXT_VOLUME, DIALOG_UNSAFE_NAME,
    DIALOG_PATH_TOO_LONG, DIALOG_DAMAGED_VOLUME, DIALOG_WRONG_PASSWORD, DIALOG_DESTINATION_RELATIVE,
    DIALOG_DESTINATION_TOO_LONG, DIALOG_DESTINATION_UNWRITABLE,
};

/* The variables the installer sets for the script. */
const std::vector<std::string> installerVariables = {
    EXTRACT_OK_VARIABLE, DESTINATION_OK_VARIABLE, SILENT_VARIABLE, WINDOWS_VARIABLE,
};

/* Enter and Escape send these even without such a button. */
enum { ID_OK = 1, ID_CANCEL = 2 };

std::string Quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

bool SameNoCase(const std::string &a, const std::string &b)
{
    return UpperAscii(a) == UpperAscii(b);
}

bool Contains(const std::vector<std::string> &list, const std::string &name)
{
    for (const std::string &item : list)
        if (SameNoCase(item, name))
            return true;
    return false;
}

std::string TrimEnd(std::string text)
{
    while (!text.empty() && IsScriptBlank(text.back()))
        text.pop_back();
    return text;
}

std::string TrimStart(const std::string &text)
{
    size_t p = 0;
    while (p < text.size() && IsScriptBlank(text[p]))
        p++;
    return text.substr(p);
}

std::string IdList(const std::vector<int> &ids)
{
    std::string out;
    for (int id : ids)
        out += (out.empty() ? "" : ", ") + std::to_string(id);
    return out.empty() ? "none" : out;
}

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
};

class Checker {
public:
    Checker(const std::string &script, const ModuleResources &module) : lines(SignificantLines(script)), module(module)
    {
    }

    std::vector<Diagnostic> Run()
    {
        GatherSpellings();
        size_t start = StartOfMainBlock();
        if (start != 0) {
            Block *main = NewBlock("", "", 0, lines[0].number);
            Context context{main, nullptr, "", true, false};
            mainOpenedAt = lines[start - 1].number;
            TopLevel(ParseBlock(start, context, mainOpenedAt));
            Analyse(lines[0].number);
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const Diagnostic &a, const Diagnostic &b) { return a.line < b.line; });
        return found;
    }

private:
    void Error(int line, const std::string &text) { found.push_back({line, true, text}); }
    void Warning(int line, const std::string &text) { found.push_back({line, false, text}); }
    size_t Count() const { return lines.size(); }
    bool Opens(size_t i) const { return i < Count() && lines[i].text[0] == '{'; }
    bool Closes(size_t i) const { return i < Count() && lines[i].text[0] == '}'; }

    Block *NewBlock(const std::string &dialog, const std::string &shown, int id, int line)
    {
        blocks.push_back(std::make_unique<Block>());
        Block *b = blocks.back().get();
        b->dialog = UpperAscii(dialog);
        b->shown = shown;
        b->id = id;
        b->line = line;
        return b;
    }

    /* The names the script writes for dialogs, to show a module's names as
       the script would (a Windows module keeps them in capitals). */
    void GatherSpellings()
    {
        for (const ScriptLine &l : lines) {
            if (SameNoCase(Token(l.text, 0), "OpenDialog"))
                spellings.push_back(Token(l.text, 1));
            size_t colon = l.text.find(':');
            if (colon != std::string::npos)
                spellings.push_back(l.text.substr(0, colon));
        }
        spellings.insert(spellings.end(), messageDialogs.begin(), messageDialogs.end());
    }

    std::string Spelling(const std::string &name) const
    {
        for (const std::string &s : spellings)
            if (SameNoCase(s, name))
                return s;
        return name;
    }

    /* The index of the main block's first line, 0 after an error that
       leaves nothing to check. */
    size_t StartOfMainBlock()
    {
        if (lines.empty()) {
            Error(1, "the script is empty: it needs the start line \"" START_KEYWORD "\" and a main block "
                     "between \"{\" and \"}\"");
            return 0;
        }
        if (!SameNoCase(Token(lines[0].text, 0), START_KEYWORD)) {
            Error(lines[0].number, "the script must begin with the line \"" START_KEYWORD "\" (not " +
                                       Quoted(lines[0].text) + "); without it the installer runs nothing");
            /* a missing start line still leaves the rest to check */
            if (Opens(0))
                return 1;
            return Opens(1) ? 2 : 0;
        }
        if (!Opens(1)) {
            Error(Count() > 1 ? lines[1].number : lines[0].number,
                  "the line after \"" START_KEYWORD "\" must be \"{\", which opens the main block; without it "
                  "the installer runs nothing");
            return 0;
        }
        return 2;
    }

    /* Reads a block's lines from i to its "}" (consumed); returns the
       index after it. */
    size_t ParseBlock(size_t i, Context &context, int openedAt)
    {
        while (i < Count()) {
            if (Closes(i))
                return i + 1;
            if (Opens(i)) {
                Warning(lines[i].number, "a block after no command that takes one (If, IfExists, Else, "
                                         "SetText): the installer passes over it up to the next \"}\" line");
                size_t j = i + 1;
                while (j < Count() && !Closes(j))
                    j++;
                i = std::min(j + 1, Count());
                continue;
            }
            i = BlockLine(i, context);
        }
        if (!unclosedSaid) {
            Error(openedAt, openedAt == mainOpenedAt ? "the main block has no \"}\": it runs to the end of the script, "
                                           "dialog blocks and all"
                                         : "this block has no \"}\": it runs to the end of the script");
            unclosedSaid = true;
        }
        return Count();
    }

    /* The keyword as the command table spells it, or empty. */
    static std::string Command(const std::string &keyword)
    {
        for (const std::string &k : commandKeywords)
            if (SameNoCase(k, keyword))
                return k;
        return std::string();
    }

    /* One line of a block; returns the index of the next line to read. */
    size_t BlockLine(size_t i, Context &context)
    {
        const ScriptLine &l = lines[i];
        if (l.cut)
            Warning(l.number, "longer than 255 characters: the installer keeps the first 255, and a command "
                              "that takes a path, a command line or a password does nothing");
        std::string keyword = Token(l.text, 0);
        std::string command = Command(keyword);
        std::string argument = Token(l.text, 1);
        Block &block = *context.block;
        if (command.empty())
            return OtherLine(i, context, keyword);
        if (command == "Extract" && context.message) {
            Warning(l.number, "Extract in a block of a message dialog is no command: an extraction is running then");
            return i + 1;
        }
        if (command == "If" || command == "IfExists" || command == "Else") {
            if (command == "If")
                CheckOperand(argument, l.number, context, false);
            if (command != "Else" && argument.empty())
                Warning(l.number, command + " without " + (command == "If" ? "an operand" : "a path") +
                                      " is never true");
            return Conditional(i, context, command);
        }
        if (command == "SetText")
            return SetText(i, context, argument);
        if (command == "SetFont" || command == "FadeText" || command == "Enable" || command == "Disable") {
            if (argument.empty() || argument[0] != '$')
                Error(l.number, command + " needs a control first ($100); this line does nothing");
            else
                CheckReference(argument, l.number, context);
        } else if (command == "Extract" || command == "SetDestination" || command == "BrowseDestination" ||
                   command == "SetPassword" || command == "SetArchivePath") {
            if (!argument.empty() && argument[0] == '$')
                CheckReference(argument, l.number, context);
            if (command == "Extract")
                block.extracts.push_back(l.number);
        } else if (command == "OpenDialog") {
            OpenDialog(l, argument, block);
        } else if (command == "CloseDialog") {
            if (context.main)
                Warning(l.number, "CloseDialog in the main block closes no dialog");
            block.closes = true;
            context.closed = true;
        } else if (command == "Abort") {
            block.aborts = true;
        } else if (command == "Include") {
            block.includes.push_back(l.number);
        }
        return i + 1;
    }

    /* If, IfExists, Else: the block on the next line. */
    size_t Conditional(size_t i, Context &context, const std::string &command)
    {
        if (Opens(i + 1)) {
            Context inner = context;
            return ParseBlock(i + 2, inner, lines[i + 1].number);
        }
        Error(lines[i].number, command + " needs its block on the next line, beginning with \"{\"" +
                                   (i + 1 < Count() ? std::string("; the line after it is consumed without being run")
                                                    : std::string()));
        return std::min(i + 2, Count());
    }

    /* SetText $id, text (a comma anywhere on the line), or SetText $id and
       a text block, whose lines are texts up to the first "}". */
    size_t SetText(size_t i, Context &context, const std::string &reference)
    {
        const ScriptLine &l = lines[i];
        if (reference.empty() || reference[0] != '$') {
            Error(l.number, "SetText needs a control first ($100, or $0 for the caption); this line does nothing");
            return i + 1;
        }
        CheckReference(reference, l.number, context);
        if (l.text.find(',') != std::string::npos)
            return i + 1;
        if (!Opens(i + 1)) {
            Error(l.number, "SetText " + reference + " has no comma, so its text must be the block that follows "
                            "(\"{\" on the next line); for a text on this line write SetText " + reference +
                            ", \"...\"" + (i + 1 < Count() ? "; the next line is taken as its block" : ""));
            return std::min(i + 2, Count());
        }
        size_t j = i + 2;
        while (j < Count() && !Closes(j))
            j++;
        if (j == Count())
            Error(lines[i + 1].number, "this text block has no \"}\": it takes the rest of the script");
        return std::min(j + 1, Count());
    }

    std::string NoDialog(const std::string &name) const
    {
        std::vector<std::string> names;
        std::string own;
        for (const DialogTemplate &d : module.dialogs) {
            names.push_back(Spelling(d.name));
            if (!Contains(messageDialogs, d.name))
                own += (own.empty() ? "" : ", ") + Spelling(d.name);
        }
        names.insert(names.end(), messageDialogs.begin(), messageDialogs.end());
        std::string near = NearMiss(name, names);
        if (!near.empty())
            return "no dialog " + Quoted(name) + " in the module; did you mean " + Quoted(near) + "?";
        return "no dialog " + Quoted(name) + " in the module (its dialogs for scripts: " + own + ")";
    }

    void OpenDialog(const ScriptLine &l, const std::string &name, Block &block)
    {
        if (name.empty()) {
            Error(l.number, "OpenDialog needs the name of a dialog");
            return;
        }
        if (name.find("%%") != std::string::npos)
            return; /* named at run time */
        if (!module.FindDialog(name))
            Error(l.number, NoDialog(name));
        block.opens.push_back({UpperAscii(name), l.number});
    }

    /* A line that is no command: an assignment when it holds "=", else
       ignored by the installer. */
    size_t OtherLine(size_t i, Context &context, const std::string &keyword)
    {
        const ScriptLine &l = lines[i];
        size_t equals = l.text.find('=');
        if (equals != std::string::npos) {
            Assignment(l, equals, context);
            return i + 1;
        }
        if (l.text.find(':') != std::string::npos && Opens(i + 1)) {
            Error(l.number, "a dialog block's header inside a block: a \"}\" is missing above");
            return i + 1;
        }
        std::string near = NearMiss(keyword, commandKeywords);
        if (!near.empty())
            Error(l.number, "unknown command " + Quoted(keyword) + "; did you mean " + Quoted(near) + "?");
        else
            Error(l.number, "unknown command " + Quoted(keyword) + ": the installer ignores this line");
        return i + 1;
    }

    /* name = operand, or $id = operand; the operand is the rest of the
       line, trailing blanks and all. */
    void Assignment(const ScriptLine &l, size_t equals, Context &context)
    {
        std::string target = TrimEnd(l.text.substr(0, equals));
        std::string operand = TrimStart(l.text.substr(equals + 1));
        if (target.empty())
            Warning(l.number, "an assignment needs a variable or a control ($id) before \"=\"");
        else if (target[0] == '$')
            CheckReference(target, l.number, context);
        else
            variablesSet.emplace(target.substr(0, VARIABLE_NAME_SIZE), l.number);
        CheckOperand(operand, l.number, context, true);
    }

    /* An operand: !, then $id, a number or a variable. The operand of an
       assignment keeps its trailing blanks. */
    void CheckOperand(const std::string &text, int line, Context &context, bool wholeRest)
    {
        std::string operand = !text.empty() && text[0] == '!' ? text.substr(1) : text;
        if (operand.empty())
            return;
        if (operand[0] == '$') {
            CheckReference(operand, line, context);
        } else if (operand[0] < '0' || operand[0] > '9') {
            if (wholeRest && IsScriptBlank(operand.back()))
                Warning(line, "the value " + Quoted(operand) + " ends in a blank, which belongs to the variable's "
                              "name; remove it");
            else
                variablesRead.push_back({operand.substr(0, VARIABLE_NAME_SIZE), line});
        }
    }

    /* A $id reference in the running dialog. */
    void CheckReference(const std::string &reference, int line, Context &context)
    {
        std::string digits = reference.substr(1);
        if (!HasNumber(digits)) {
            Warning(line, Quoted(reference) + " has no control number, so it names the dialog itself ($0)");
            return;
        }
        int id = ScriptNumber(digits);
        if (id == 0)
            return;
        if (context.main) {
            Warning(line, reference + " in the main block names no control: the main block runs without a dialog");
        } else if (context.closed) {
            Warning(line, "after CloseDialog, " + reference + " names no control");
        } else if (context.dialog && !context.dialog->HasControl(id)) {
            Error(line, "the dialog " + Quoted(context.dialogName) + " has no control " + std::to_string(id) +
                            " (its controls: " + IdList(context.dialog->controls) + ")");
        }
    }

    /* After the main block: dialog blocks, each under its header. */
    void TopLevel(size_t i)
    {
        while (i < Count()) {
            const ScriptLine &l = lines[i];
            if (Opens(i)) {
                Warning(l.number, "a block without a header (Name: or Name:$id) before it never runs");
                i = PassNested(i);
            } else if (Closes(i)) {
                Warning(l.number, "a \"}\" that closes no block");
                i++;
            } else if (l.text.find(':') != std::string::npos) {
                i = Header(i);
            } else if (Opens(i + 1)) {
                Error(l.number, Quoted(l.text) + " is no block header (Name: or Name:$id), so the block after it "
                                                 "never runs");
                i = PassNested(i + 1);
            } else {
                Warning(l.number, "outside every block: the installer never runs this line");
                i++;
            }
        }
    }

    /* Passes the block whose "{" is at i, nested blocks counted. */
    size_t PassNested(size_t i)
    {
        int depth = 1;
        for (i++; i < Count() && depth > 0; i++)
            depth += Opens(i) ? 1 : Closes(i) ? -1 : 0;
        return i;
    }

    /* Name: or Name:$id and its block; returns the index after the block. */
    size_t Header(size_t i)
    {
        const ScriptLine &l = lines[i];
        size_t colon = l.text.find(':');
        std::string name = l.text.substr(0, colon);
        std::string rest = l.text.substr(colon + 1);
        int id = 0;
        bool usable = true;
        if (IsScriptBlank(name.back())) {
            Error(l.number, "a blank before the colon: the installer takes the name up to the colon, so this "
                            "header matches no dialog; write " + TrimEnd(name) + ":" + rest);
            usable = false;
        }
        if (!rest.empty() && rest[0] == '$') {
            if (!HasNumber(rest.substr(1)))
                Warning(l.number, "no control number after \"$\": this is the initialisation block of " + name);
            id = ScriptNumber(rest.substr(1));
        } else if (!TrimStart(rest).empty() && TrimStart(rest)[0] == '$') {
            Error(l.number, "a blank after the colon makes this the initialisation block of " + name + "; write " +
                                name + ":" + TrimStart(rest));
        } else if (!rest.empty()) {
            Warning(l.number, "the text after the colon is passed over: this is the initialisation block of " + name);
        }
        if (!Opens(i + 1)) {
            Error(l.number, "the header " + Quoted(l.text) + " needs its block on the next line, beginning with "
                                                             "\"{\"; the installer passes over it");
            return i + 1;
        }
        const DialogTemplate *dialog = module.FindDialog(name);
        bool message = Contains(messageDialogs, name);
        if (usable && !dialog && !message)
            Error(l.number, NoDialog(name));
        if (usable && SameNoCase(name, DIALOG_PASSWORD))
            Warning(l.number, "the password dialog runs no blocks of the script: the installer answers it itself");
        if (usable && id != 0 && id != ID_OK && id != ID_CANCEL && dialog && !dialog->HasControl(id))
            Error(l.number, "the dialog " + Quoted(name) + " has no control " + std::to_string(id) +
                                ", so this block never runs (its controls: " + IdList(dialog->controls) + ")");
        if (usable) {
            auto [at, fresh] = headers.emplace(std::make_pair(UpperAscii(name), id), l.number);
            if (!fresh)
                Warning(l.number, "this block never runs: the one at line " + std::to_string(at->second) +
                                      " answers the same dialog and control, and comes first");
        }
        Block *block = NewBlock(name, name, id, l.number);
        block->usable = usable;
        Context context{block, usable ? dialog : nullptr, name, false, message};
        return ParseBlock(i + 2, context, lines[i + 1].number);
    }

    /* The blocks of a dialog that the installer can run. */
    std::vector<Block *> BlocksOf(const std::string &dialog) const
    {
        std::vector<Block *> out;
        for (const auto &b : blocks)
            if (b->usable && !b->dialog.empty() && b->dialog == dialog)
                out.push_back(b.get());
        return out;
    }

    /* True when a block of the dialog, or of a dialog it opens, aborts. */
    bool CanAbort(const std::string &dialog, std::set<std::string> &seen) const
    {
        if (!seen.insert(dialog).second)
            return false;
        for (Block *b : BlocksOf(dialog)) {
            if (b->aborts)
                return true;
            for (const auto &opened : b->opens)
                if (CanAbort(opened.first, seen))
                    return true;
        }
        return false;
    }

    /* What needs the whole script: what runs, whether it installs, whether
       every dialog it opens can close. */
    void Analyse(int startLine)
    {
        std::set<Block *> reached;
        std::map<std::string, int> opened; /* dialog, first line opening it */
        std::vector<Block *> pending;
        for (const auto &b : blocks)
            if (b->dialog.empty() || (b->usable && Contains(messageDialogs, b->dialog)))
                pending.push_back(b.get());
        while (!pending.empty()) {
            Block *b = pending.back();
            pending.pop_back();
            if (!reached.insert(b).second)
                continue;
            for (const auto &[dialog, line] : b->opens)
                if (opened.emplace(dialog, line).second)
                    for (Block *inner : BlocksOf(dialog))
                        pending.push_back(inner);
        }
        CheckExtract(startLine, reached);
        for (const auto &[dialog, line] : opened)
            CheckDialogEnds(dialog, line);
        std::set<std::string> said;
        for (const auto &b : blocks)
            if (b->usable && !b->dialog.empty() && !opened.count(b->dialog) && !Contains(messageDialogs, b->dialog) &&
                module.FindDialog(b->dialog) && said.insert(b->dialog).second)
                Warning(b->line, "no block that runs opens the dialog " + Quoted(b->shown) + ", so its blocks never run");
        CheckVariables();
    }

    void CheckExtract(int startLine, const std::set<Block *> &reached)
    {
        int firstExtract = 0;
        bool included = false;
        for (Block *b : reached) {
            for (int line : b->extracts)
                firstExtract = firstExtract == 0 ? line : std::min(firstExtract, line);
            included = included || !b->includes.empty();
        }
        if (firstExtract != 0) {
            if (!included)
                Error(firstExtract, "Extract selects nothing: no Include runs (Include *.* selects every file)");
            return;
        }
        for (const auto &b : blocks)
            if (!b->extracts.empty()) {
                Error(b->extracts[0], "this Extract never runs: no block that runs opens the dialog " + Quoted(b->shown) +
                                          "; the installer would install nothing");
                return;
            }
        Error(startLine, "the script has no Extract, so the installer installs nothing");
    }

    /* A dialog closes only through CloseDialog or Abort in its blocks. */
    void CheckDialogEnds(const std::string &dialog, int line)
    {
        const DialogTemplate *found = module.FindDialog(dialog);
        if (!found)
            return;
        std::string name = Spelling(found->name);
        bool ends = false, initialisationEnds = false;
        std::set<int> answered;
        for (Block *b : BlocksOf(dialog)) {
            ends = ends || b->closes || b->aborts;
            initialisationEnds = initialisationEnds || (b->id == 0 && (b->closes || b->aborts));
            answered.insert(b->id);
        }
        std::set<std::string> seen;
        if (!ends && !CanAbort(dialog, seen)) {
            Error(line, "the dialog " + Quoted(name) + " never closes: none of its blocks has CloseDialog or Abort, "
                                                      "so the installer would wait in it for ever");
            return;
        }
        if (initialisationEnds || Contains(messageDialogs, dialog))
            return;
        if (found->HasControl(ID_OK) && !answered.count(ID_OK))
            Warning(line, "the default button (control 1) of the dialog " + Quoted(name) + " does nothing: give it a "
                          "block " + name + ":$1");
        if (found->HasControl(ID_CANCEL) && !answered.count(ID_CANCEL))
            Warning(line, "Cancel (control 2) of the dialog " + Quoted(name) + " does nothing, nor do Escape and the "
                          "close box: give it a block " + name + ":$2");
    }

    void CheckVariables()
    {
        std::vector<std::string> known(installerVariables);
        for (const auto &entry : variablesSet)
            known.push_back(entry.first);
        std::set<std::string> said;
        for (const auto &[name, line] : variablesRead) {
            if (std::find(known.begin(), known.end(), name) != known.end() || !said.insert(name).second)
                continue;
            std::string near = NearMiss(name, known);
            Warning(line, "the variable " + Quoted(name) + " is never set, so it is always 0" +
                              (near.empty() ? std::string() : "; did you mean " + Quoted(near) + "?"));
        }
    }

    std::vector<ScriptLine> lines;
    const ModuleResources &module;
    std::vector<Diagnostic> found;
    std::vector<std::unique_ptr<Block>> blocks;
    std::vector<std::string> spellings;
    std::map<std::pair<std::string, int>, int> headers; /* dialog and control, its first line */
    std::map<std::string, int> variablesSet;
    std::vector<std::pair<std::string, int>> variablesRead;
    bool unclosedSaid = false;
    int mainOpenedAt = 0;
};

} // namespace

std::vector<Diagnostic> CheckScript(const std::string &script, const ModuleResources &module)
{
    return Checker(script, module).Run();
}

} // namespace qel
