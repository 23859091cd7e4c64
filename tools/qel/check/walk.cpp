#include "check/walk.h"

#include <algorithm>

#include "check/checks.h"
#include "near_miss.h"
#include "script/language.h"
#include "script/script.h"
#include "script/tokens.h"
#include "run/messages.h"

namespace qel {

namespace {

/* The keyword as the command table spells it, or empty. */
std::string Command(const std::string &keyword)
{
    for (const std::string &k : commandKeywords)
        if (SameNoCase(k, keyword))
            return k;
    return std::string();
}

} // namespace

bool Walk::Run()
{
    size_t start = StartOfMainBlock();
    if (start == 0)
        return false;
    Block *main = m.NewBlock("", "", 0, m.lines[0].number);
    Context context{main, nullptr, "", true, false};
    mainOpenedAt = m.lines[start - 1].number;
    TopLevel(ParseBlock(start, context, mainOpenedAt));
    m.startLine = m.lines[0].number;
    return true;
}

/* The index of the main block's first line, 0 after an error that
   leaves nothing to check. */
size_t Walk::StartOfMainBlock()
{
    const std::vector<ScriptLine> &lines = m.lines;
    if (lines.empty()) {
        m.Error(1, "the script is empty: it needs the start line \"" START_KEYWORD "\" and a main block "
                   "between \"{\" and \"}\"");
        return 0;
    }
    if (!SameNoCase(Token(lines[0].text, 0), START_KEYWORD)) {
        m.Error(lines[0].number, "the script must begin with the line \"" START_KEYWORD "\" (not " +
                                     Quoted(lines[0].text) + "); without it the installer runs nothing");
        /* a missing start line still leaves the rest to check */
        if (m.Opens(0))
            return 1;
        return m.Opens(1) ? 2 : 0;
    }
    if (!m.Opens(1)) {
        m.Error(m.Count() > 1 ? lines[1].number : lines[0].number,
                "the line after \"" START_KEYWORD "\" must be \"{\", which opens the main block; without it "
                "the installer runs nothing");
        return 0;
    }
    return 2;
}

size_t Walk::ParseBlock(size_t i, Context &context, int openedAt)
{
    while (i < m.Count()) {
        if (i == endedAt)
            return i;
        if (m.Closes(i))
            return i + 1;
        if (IsHeader(i)) {
            /* the "}" is missing above: the blocks end here, as their author
               meant, and the header's block is read as one of its own */
            m.Error(m.lines[i].number, "a dialog block's header inside a block: a \"}\" is missing above it, so the "
                                       "block opened at line " + std::to_string(openedAt) +
                                           " runs on through the blocks below; add it before this line");
            endedAt = i;
            return i;
        }
        if (m.Opens(i)) {
            m.Warning(m.lines[i].number, "a block after no command that takes one (If, IfExists, IfLanguage, Else, "
                                         "SetText): the installer passes over it up to the next \"}\" line");
            size_t j = i + 1;
            while (j < m.Count() && !m.Closes(j))
                j++;
            i = std::min(j + 1, m.Count());
            continue;
        }
        i = BlockLine(i, context);
    }
    if (!unclosedSaid) {
        m.Error(openedAt, openedAt == mainOpenedAt ? "the main block has no \"}\": it runs to the end of the script, "
                                                     "dialog blocks and all"
                                                   : "this block has no \"}\": it runs to the end of the script");
        unclosedSaid = true;
    }
    return m.Count();
}

/* One line of a block; returns the index of the next line to read. */
size_t Walk::BlockLine(size_t i, Context &context)
{
    const ScriptLine &l = m.lines[i];
    CheckLine(m, l);
    std::string keyword = Token(l.text, 0);
    std::string command = Command(keyword);
    if (command.empty())
        return OtherLine(i, context, keyword);
    return CheckCommand(*this, i, context, command);
}

/* A line that is no command: an assignment when it holds "=", else
   ignored by the installer. */
size_t Walk::OtherLine(size_t i, Context &context, const std::string &keyword)
{
    const ScriptLine &l = m.lines[i];
    size_t equals = l.text.find('=');
    if (equals != std::string::npos) {
        Assignment(l, equals, context);
        return i + 1;
    }
    std::string near = NearMiss(keyword, commandKeywords);
    if (near.empty()) {
        m.Error(l.number, "unknown command " + Quoted(keyword) + ": the installer ignores this line");
        return i + 1;
    }
    m.Error(l.number, "unknown command " + Quoted(keyword) + "; did you mean " + Quoted(near) + "?");
    /* the rest is checked as the author meant it, so that what the command
       would have done (an Include, a CloseDialog) is not missed too */
    size_t said = m.found.size();
    size_t next = CheckCommand(*this, i, context, near);
    m.found.erase(m.found.begin() + long(said), m.found.end());
    return next;
}

/* A line that begins a dialog block: no command, a colon, and a block
   after it. */
bool Walk::IsHeader(size_t i) const
{
    const std::string &text = m.lines[i].text;
    return text.find(':') != std::string::npos && m.Opens(i + 1) && Command(Token(text, 0)).empty() &&
           text.find('=') == std::string::npos;
}

/* name = operand, or $id = operand; the operand is the rest of the
   line, trailing blanks and all. */
void Walk::Assignment(const ScriptLine &l, size_t equals, Context &context)
{
    std::string target = TrimEnd(l.text.substr(0, equals));
    std::string operand = TrimStart(l.text.substr(equals + 1));
    if (target.empty())
        m.Warning(l.number, "an assignment needs a variable or a control ($id) before \"=\"");
    else if (target[0] == '$')
        CheckReference(target, l.number, context);
    else
        m.variablesSet.emplace(target.substr(0, VARIABLE_NAME_SIZE), l.number);
    CheckOperand(operand, l.number, context, true);
}

void Walk::CheckOperand(const std::string &text, int line, Context &context, bool wholeRest)
{
    std::string operand = !text.empty() && text[0] == '!' ? text.substr(1) : text;
    if (operand.empty())
        return;
    bool variable = operand[0] != '$' && (operand[0] < '0' || operand[0] > '9');
    if (wholeRest && IsScriptBlank(operand.back()))
        m.Warning(line, "the value " + Quoted(operand) + " ends in a blank" +
                            (variable ? ", which belongs to the variable's name; remove it"
                                      : ": the installer passes over it here, but after a variable's name it "
                                        "would be part of the name; remove it"));
    if (operand[0] == '$')
        CheckReference(operand, line, context);
    else if (variable && !(wholeRest && IsScriptBlank(operand.back())))
        m.variablesRead.push_back({operand.substr(0, VARIABLE_NAME_SIZE), line});
}

void Walk::CheckReference(const std::string &reference, int line, Context &context)
{
    std::string digits = reference.substr(1);
    if (!HasNumber(digits)) {
        m.Warning(line, Quoted(reference) + " has no control number, so it names the dialog itself ($0)");
        return;
    }
    int id = ScriptNumber(digits);
    if (id == 0)
        return;
    if (context.main) {
        m.Warning(line, reference + " in the main block names no control: the main block runs without a dialog");
    } else if (context.closed) {
        m.Warning(line, "after CloseDialog, " + reference + " names no control");
    } else if (context.dialog && !context.dialog->HasControl(id)) {
        m.Error(line, "the dialog " + Quoted(context.dialogName) + " has no control " + std::to_string(id) +
                          " (its controls: " + IdList(context.dialog->controls) + ")");
    }
}

/* After the main block: dialog blocks, each under its header. */
void Walk::TopLevel(size_t i)
{
    while (i < m.Count()) {
        const ScriptLine &l = m.lines[i];
        if (m.Opens(i)) {
            m.Warning(l.number, "a block without a header (Name: or Name:$id) before it never runs");
            i = PassNested(i);
        } else if (m.Closes(i)) {
            m.Warning(l.number, "a \"}\" that closes no block");
            i++;
        } else if (l.text.find(':') != std::string::npos) {
            i = Header(i);
        } else if (m.Opens(i + 1)) {
            m.Error(l.number, Quoted(l.text) + " is no block header (Name: or Name:$id), so the block after it "
                                               "never runs");
            i = PassNested(i + 1);
        } else {
            m.Warning(l.number, "outside every block: the installer never runs this line");
            i++;
        }
    }
}

/* Passes the block whose "{" is at i, nested blocks counted. */
size_t Walk::PassNested(size_t i)
{
    int depth = 1;
    for (i++; i < m.Count() && depth > 0; i++)
        depth += m.Opens(i) ? 1 : m.Closes(i) ? -1 : 0;
    return i;
}

/* Name: or Name:$id and its block; returns the index after the block. */
size_t Walk::Header(size_t i)
{
    const ScriptLine &l = m.lines[i];
    size_t colon = l.text.find(':');
    std::string name = l.text.substr(0, colon);
    std::string rest = l.text.substr(colon + 1);
    int id = 0;
    bool usable = true;
    if (IsScriptBlank(name.back())) {
        m.Error(l.number, "a blank before the colon: the installer takes the name up to the colon, so this "
                          "header matches no dialog; write " + TrimEnd(name) + ":" + rest);
        usable = false;
    }
    if (usable && SameNoCase(name, MESSAGES_BLOCK))
        return MessagesBlock(i, rest);
    if (!rest.empty() && rest[0] == '$') {
        if (!HasNumber(rest.substr(1)))
            m.Warning(l.number, "no control number after \"$\": this is the initialisation block of " + name);
        id = ScriptNumber(rest.substr(1));
    } else if (!TrimStart(rest).empty() && TrimStart(rest)[0] == '$') {
        m.Error(l.number, "a blank after the colon makes this the initialisation block of " + name + "; write " +
                              name + ":" + TrimStart(rest));
    } else if (!rest.empty()) {
        m.Warning(l.number, "the text after the colon is passed over: this is the initialisation block of " + name);
    }
    if (!m.Opens(i + 1)) {
        m.Error(l.number, "the header " + Quoted(l.text) + " needs its block on the next line, beginning with "
                                                           "\"{\"; the installer passes over it");
        return i + 1;
    }
    const DialogTemplate *dialog = m.module.FindDialog(name);
    bool message = Contains(messageDialogs, name);
    if (usable && !dialog && !message)
        m.Error(l.number, m.NoDialog(name));
    if (usable && id != 0 && SameNoCase(name, DIALOG_PASSWORD))
        m.Warning(l.number, "the password dialog runs no blocks of the script for its buttons, only its "
                            "initialisation block: the installer answers it itself");
    if (usable && id != 0 && id != ID_OK && id != ID_CANCEL && dialog && !dialog->HasControl(id))
        m.Error(l.number, "the dialog " + Quoted(name) + " has no control " + std::to_string(id) +
                              ", so this block never runs (its controls: " + IdList(dialog->controls) + ")");
    if (usable) {
        auto [at, fresh] = m.headers.emplace(std::make_pair(UpperAscii(name), id), l.number);
        if (!fresh)
            m.Warning(l.number, "this block never runs: the one at line " + std::to_string(at->second) +
                                    " answers the same dialog and control, and comes first");
    }
    /* a misspelt name is read as the dialog it was meant for, so that its
       blocks are not missed there as well */
    std::string meant = name;
    if (usable && !dialog && !message && !m.NearDialog(name).empty()) {
        meant = m.NearDialog(name);
        dialog = m.module.FindDialog(meant);
    }
    Block *block = m.NewBlock(meant, name, id, l.number);
    block->usable = usable;
    Context context{block, usable ? dialog : nullptr, meant, false, message};
    return ParseBlock(i + 2, context, m.lines[i + 1].number);
}

/* Messages: or Messages:TAG and its lines "Name text", which the installer
   reads for its own messages and never runs. */
size_t Walk::MessagesBlock(size_t i, const std::string &tag)
{
    const ScriptLine &l = m.lines[i];
    if (!tag.empty() && !IsLanguageTag(tag))
        m.Error(l.number, Quoted(tag) + " is no language tag (de, pt-BR), so no installer shows these messages");
    if (!m.Opens(i + 1)) {
        m.Error(l.number, "the header " + Quoted(l.text) + " needs its block on the next line, beginning with "
                                                           "\"{\"; the installer passes over it");
        return i + 1;
    }
    std::string language = UpperAscii(tag); /* pt_BR is pt-BR */
    std::replace(language.begin(), language.end(), '_', '-');
    size_t j = i + 2;
    for (; j < m.Count() && !m.Closes(j); j++) {
        const ScriptLine &line = m.lines[j];
        std::string message = Token(line.text, 0);
        if (!Contains(moduleMessages, message)) {
            std::string names;
            for (const std::string &known : moduleMessages)
                names += (names.empty() ? "" : ", ") + known;
            m.Warning(line.number, Quoted(message) + " is none of the installer's messages (" + names +
                                       "): this line is never shown");
            continue;
        }
        auto [at, fresh] = m.messagesGiven.emplace(language + " " + UpperAscii(message), line.number);
        if (!fresh)
            m.Warning(line.number, "this text is never shown: line " + std::to_string(at->second) + " gives " +
                                       message + " for the same language, and comes first");
    }
    if (j == m.Count())
        m.Error(m.lines[i + 1].number, "this block of messages has no \"}\": it takes the rest of the script");
    return std::min(j + 1, m.Count());
}

} // namespace qel
