/*
 * The checks of a command's line, one row a command; a command without a
 * row has nothing checked beyond its line.
 */
#include <algorithm>

#include "check/checks.h"
#include "script/tokens.h"

namespace qel {

namespace {

/* If, IfExists, IfLanguage, Else: the block on the next line, whose lines run only on
   the platform given (0: on either). */
size_t ConditionalBlock(Walk &walk, const CommandLine &line, Context &context, int platform)
{
    ScriptModel &m = walk.m;
    size_t i = line.index;
    Context inner = context;
    inner.platform = platform;
    inner.lastTest = 0;
    if (m.Opens(i + 1))
        return walk.ParseBlock(i + 2, inner, m.lines[i + 1].number);
    m.Error(line.line.number, line.command + " needs its block on the next line, beginning with \"{\"" +
                                  (i + 1 < m.Count() ? std::string("; the line after it is consumed without being run")
                                                     : std::string()));
    if (i + 1 >= m.Count() || m.Closes(i + 1))
        return i + 1;
    /* the line meant as its block is checked as one, its findings kept
       back: they would follow from this error */
    size_t said = m.found.size();
    size_t next = walk.ReadLine(i + 1, inner);
    if (m.Opens(next)) /* a line slipped in between the condition and its block */
        next = walk.ParseBlock(next + 1, inner, m.lines[next].number);
    m.found.erase(m.found.begin() + long(said), m.found.end());
    return next;
}

/* If, IfExists or IfLanguage without what it tests. */
void NeverTrue(Walk &walk, const CommandLine &line)
{
    if (line.argument.empty())
        walk.m.Warning(line.line.number, line.command + " without " +
                                             (line.command == "If"           ? "an operand"
                                              : line.command == "IfLanguage" ? "a language"
                                                                             : "a path") + " is never true");
}

/* The platform a condition tests: If Windows, If !Windows. */
int TestedPlatform(const std::string &operand)
{
    return operand == WINDOWS_VARIABLE ? 1 : operand == "!" WINDOWS_VARIABLE ? -1 : 0;
}

size_t If(Walk &walk, const CommandLine &line, Context &context)
{
    walk.CheckOperand(line.argument, line.line.number, context, false);
    NeverTrue(walk, line);
    context.lastTest = TestedPlatform(line.argument);
    return ConditionalBlock(walk, line, context, context.lastTest ? context.lastTest : context.platform);
}

size_t IfExists(Walk &walk, const CommandLine &line, Context &context)
{
    NeverTrue(walk, line);
    context.lastTest = 0;
    return ConditionalBlock(walk, line, context, context.platform);
}

size_t IfLanguage(Walk &walk, const CommandLine &line, Context &context)
{
    NeverTrue(walk, line);
    for (int n = 1; !Token(line.line.text, n).empty(); n++)
        if (!IsLanguageTag(Token(line.line.text, n)))
            walk.m.Warning(line.line.number, Quoted(Token(line.line.text, n)) +
                                                 " is no language tag (de, pt-BR), so it matches no language");
    context.lastTest = 0;
    return ConditionalBlock(walk, line, context, context.platform);
}

size_t Else(Walk &walk, const CommandLine &line, Context &context)
{
    return ConditionalBlock(walk, line, context, context.lastTest ? -context.lastTest : context.platform);
}

/* SetText $id, text (a comma anywhere on the line), or SetText $id and
   a text block, whose lines are texts up to the first "}". */
size_t SetText(Walk &walk, const CommandLine &line, Context &context)
{
    ScriptModel &m = walk.m;
    const ScriptLine &l = line.line;
    const std::string &reference = line.argument;
    size_t i = line.index;
    if (reference.empty() || reference[0] != '$') {
        m.Error(l.number, "SetText needs a control first ($100, or $0 for the caption); this line does nothing");
        return i + 1;
    }
    walk.CheckReference(reference, l.number, context);
    if (l.text.find(',') != std::string::npos)
        return i + 1;
    if (!m.Opens(i + 1)) {
        m.Error(l.number, "SetText " + reference + " has no comma, so its text must be the block that follows "
                          "(\"{\" on the next line); for a text on this line write SetText " + reference +
                          ", \"...\"" + (i + 1 < m.Count() ? "; the next line is taken as its block" : ""));
        return i + 1; /* read on as the author meant it: a text on this line */
    }
    size_t j = i + 2;
    while (j < m.Count() && !m.Closes(j))
        j++;
    if (j == m.Count())
        m.Error(m.lines[i + 1].number, "this text block has no \"}\": it takes the rest of the script");
    return std::min(j + 1, m.Count());
}

/* SetFont, FadeText, Enable, Disable: a control first. */
size_t ControlFirst(Walk &walk, const CommandLine &line, Context &context)
{
    if (line.argument.empty() || line.argument[0] != '$')
        walk.m.Error(line.line.number, line.command + " needs a control first ($100); this line does nothing");
    else
        walk.CheckReference(line.argument, line.line.number, context);
    return line.index + 1;
}

/* A command whose argument may be a control's text. */
size_t MaybeControl(Walk &walk, const CommandLine &line, Context &context)
{
    if (!line.argument.empty() && line.argument[0] == '$')
        walk.CheckReference(line.argument, line.line.number, context);
    return line.index + 1;
}

/* Extract is no command while an extraction runs, as in a message
   dialog's block. */
size_t Extract(Walk &walk, const CommandLine &line, Context &context)
{
    if (context.message) {
        walk.m.Warning(line.line.number,
                       "Extract in a block of a message dialog is no command: an extraction is running then");
        return line.index + 1;
    }
    MaybeControl(walk, line, context);
    std::string bar = Token(line.line.text, 2);
    if (!bar.empty() && bar[0] == '$')
        walk.CheckReference(bar, line.line.number, context);
    context.block->extracts.push_back(line.line.number);
    return line.index + 1;
}

/* SetPassword with the password written out: whoever has the installer
   can read it there. */
size_t SetPassword(Walk &walk, const CommandLine &line, Context &context)
{
    if (!line.argument.empty() && line.argument[0] != '$')
        walk.m.Warning(line.line.number,
                       "SetPassword with the password written out: it stands in the installer as plain text, for "
                       "anyone who has the installer to read; let the user type it (SetPassword $101 from a field "
                       "of a dialog, or the password dialog)");
    return MaybeControl(walk, line, context);
}

size_t OpenDialog(Walk &walk, const CommandLine &line, Context &context)
{
    ScriptModel &m = walk.m;
    const std::string &name = line.argument;
    if (name.empty()) {
        m.Error(line.line.number, "OpenDialog needs the name of a dialog");
    } else if (name.find("%%") == std::string::npos) { /* else named at run time */
        std::string meant = name;
        if (!m.module.FindDialog(name)) {
            m.Error(line.line.number, m.NoDialog(name));
            /* the dialog meant is opened, so that its blocks are not said to
               run never; what else it lacks is not said for a guess */
            if (!m.NearDialog(name).empty()) {
                meant = m.NearDialog(name);
                m.guessed.insert(UpperAscii(meant));
            }
        } else {
            m.named.insert(UpperAscii(name));
        }
        context.block->opens.push_back({UpperAscii(meant), line.line.number});
    }
    return line.index + 1;
}

size_t CloseDialog(Walk &walk, const CommandLine &line, Context &context)
{
    if (context.main)
        walk.m.Warning(line.line.number, "CloseDialog in the main block closes no dialog");
    context.block->closes = true;
    context.closed = true;
    return line.index + 1;
}

size_t Abort(Walk &, const CommandLine &line, Context &context)
{
    context.block->aborts = true;
    return line.index + 1;
}

size_t Include(Walk &walk, const CommandLine &line, Context &context)
{
    context.block->includes.push_back(line.line.number);
    if (!line.argument.empty())
        walk.m.masks.push_back({line.line.number, line.argument, true, context.block});
    return line.index + 1;
}

size_t Exclude(Walk &walk, const CommandLine &line, Context &context)
{
    if (!line.argument.empty())
        walk.m.masks.push_back({line.line.number, line.argument, false, context.block});
    return line.index + 1;
}

/* AddGroupItem command name icon [terminal]: a fourth word is the mark of
   a program without a window, nothing else. */
size_t AddGroupItem(Walk &walk, const CommandLine &line, Context &)
{
    std::string word = Token(line.line.text, 4);
    if (!word.empty() && !SameNoCase(word, "terminal"))
        walk.m.Warning(line.line.number, "AddGroupItem takes a command line, a name and an icon, and then only the "
                                         "word terminal (for a program without a window); " + Quoted(word) +
                                         " is passed over");
    return line.index + 1;
}

struct CommandRow {
    const char *command; /* as the command table spells it */
    CommandCheck check;
};

const CommandRow commandChecks[] = {
    {"If", If},
    {"IfExists", IfExists},
    {"IfLanguage", IfLanguage},
    {"Else", Else},
    {"SetText", SetText},
    {"SetFont", ControlFirst},
    {"FadeText", ControlFirst},
    {"Enable", ControlFirst},
    {"Disable", ControlFirst},
    {"Extract", Extract},
    {"SetDestination", MaybeControl},
    {"BrowseDestination", MaybeControl},
    {"SetPassword", SetPassword},
    {"SetArchivePath", MaybeControl},
    {"OpenDialog", OpenDialog},
    {"CloseDialog", CloseDialog},
    {"Abort", Abort},
    {"Include", Include},
    {"Exclude", Exclude},
    {"Run", CheckProgramLine},
    {"RunWait", CheckProgramLine},
    {"AddGroupItem", AddGroupItem},
};

} // namespace

/* True for a language tag: letters, then - or _ and letters or digits
   (de, pt-BR, zh_Hant). */
bool IsLanguageTag(const std::string &tag)
{
    bool afterDash = true;
    for (char c : tag) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter && (afterDash || (c != '-' && c != '_')))
            return false;
        afterDash = !letter;
    }
    return !afterDash;
}

size_t CheckCommand(Walk &walk, size_t i, Context &context, const std::string &command)
{
    const ScriptLine &l = walk.m.lines[i];
    CommandLine line{i, l, command, Token(l.text, 1)};
    for (const CommandRow &row : commandChecks)
        if (command == row.command)
            return row.check(walk, line, context);
    return i + 1;
}

} // namespace qel
