/*
 * Builds the state the script checks share, and the helpers that compare and show names. The
 * constructor gathers the script's lines and the spellings of dialog names, NewBlock adds the
 * blocks, and Reach then works out which of them run. Reach follows the opens lists as it finds
 * them, so these must be complete before it is called. Dialog names are compared as upper-case
 * keys between blocks, while messages take the script's own spelling from Spelling.
 */
#include "check/model.h"

#include "near_miss.h"
#include "script_text.h"
#include "script/command_table.h"
#include "script/script.h"
#include "script/tokens.h"
#include "run/messages.h"

namespace qel {

// Turns each entry of the command table into a quoted string with a comma, so the list follows the
// table without a second copy to maintain.
#define KEYWORD_TEXT(name) #name,
const std::vector<std::string> commandKeywords = {SCRIPT_COMMANDS(KEYWORD_TEXT)};
#undef KEYWORD_TEXT

const std::vector<std::string> messageDialogs = {
    DIALOG_PASSWORD, DIALOG_OUT_OF_MEMORY, DIALOG_WRITE_ERROR, DIALOG_HEADER_ERROR, DIALOG_TRUNCATED,
    DIALOG_CANNOT_CREATE, DIALOG_CRC_ERROR, DIALOG_NOT_A_VOLUME, DIALOG_NEXT_VOLUME, DIALOG_UNSAFE_NAME,
    DIALOG_PATH_TOO_LONG, DIALOG_DAMAGED_VOLUME, DIALOG_WRONG_PASSWORD, DIALOG_DESTINATION_RELATIVE,
    DIALOG_DESTINATION_TOO_LONG, DIALOG_DESTINATION_UNWRITABLE,
};

const std::vector<std::string> moduleMessages = {
    MESSAGE_DAMAGED_INSTALLER_NAME, MESSAGE_NO_VOLUME_NAME_NAME, MESSAGE_NOT_A_VOLUME_NAME,
    MESSAGE_DAMAGED_VOLUME_NAME,    MESSAGE_NO_CONTINUATION_NAME,
};

const std::vector<std::string> installerVariables = {
    EXTRACT_OK_VARIABLE, DESTINATION_OK_VARIABLE, SILENT_VARIABLE, WINDOWS_VARIABLE,
};

std::string Quoted(const std::string &text)
{
    return "\"" + Visible(text) + "\"";
}

bool IsCommandKeyword(const std::string &word)
{
    return Contains(commandKeywords, word);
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

/* The names the script writes for dialogs: after OpenDialog, and before
   the colon of a header. */
ScriptModel::ScriptModel(const std::string &script, const ModuleResources &module)
    : lines(SignificantLines(script)), module(module)
{
    for (const ScriptLine &l : lines) {
        if (SameNoCase(Token(l.text, 0), "OpenDialog"))
            spellings.push_back(Token(l.text, 1));
        // Any line with a colon adds the text before it, header or not. The extras do no harm, as
        // Spelling uses an entry only when the whole name matches.
        size_t colon = l.text.find(':');
        if (colon != std::string::npos)
            spellings.push_back(l.text.substr(0, colon));
    }
    // Added last, so that the script's own spelling of a message dialog is found before the
    // built-in one.
    spellings.insert(spellings.end(), messageDialogs.begin(), messageDialogs.end());
}

Block *ScriptModel::NewBlock(const std::string &dialog, const std::string &shown, int id, int line)
{
    // Each block has its own allocation, so the pointers kept in reached and in masks stay valid
    // when the vector grows.
    blocks.push_back(std::make_unique<Block>());
    Block *b = blocks.back().get();
    b->dialog = UpperAscii(dialog);
    b->shown = shown;
    b->id = id;
    b->line = line;
    return b;
}

std::string ScriptModel::Spelling(const std::string &name) const
{
    for (const std::string &s : spellings)
        if (SameNoCase(s, name))
            return s;
    return name;
}

std::vector<Block *> ScriptModel::BlocksOf(const std::string &dialog) const
{
    std::vector<Block *> out;
    // The comparison is exact, so the caller must pass the name in capitals: FINISH finds the
    // blocks that "Finish" would miss.
    for (const auto &b : blocks)
        if (b->usable && !b->dialog.empty() && b->dialog == dialog)
            out.push_back(b.get());
    return out;
}

std::string ScriptModel::NearDialog(const std::string &name) const
{
    std::vector<std::string> names;
    for (const DialogTemplate &d : module.dialogs)
        names.push_back(Spelling(d.name));
    names.insert(names.end(), messageDialogs.begin(), messageDialogs.end());
    return NearMiss(name, names);
}

std::string ScriptModel::NoDialog(const std::string &name) const
{
    std::string own;
    // Message dialogs are left out of this list, yet NearDialog may still suggest one for a
    // misspelt name.
    for (const DialogTemplate &d : module.dialogs)
        if (!Contains(messageDialogs, d.name))
            own += (own.empty() ? "" : ", ") + Spelling(d.name);
    std::string near = NearDialog(name);
    if (!near.empty())
        return "no dialog " + Quoted(name) + " in the module; did you mean " + Quoted(near) + "?";
    return "no dialog " + Quoted(name) + " in the module (its dialogs for scripts: " + own + ")";
}

void Reach(ScriptModel &model)
{
    std::vector<Block *> pending;
    // Message dialogs' blocks start as running but aren't put in opened; they get there only if a
    // block that runs opens them.
    for (const auto &b : model.blocks)
        if (b->dialog.empty() || (b->usable && Contains(messageDialogs, b->dialog)))
            pending.push_back(b.get());
    while (!pending.empty()) {
        Block *b = pending.back();
        pending.pop_back();
        if (!model.reached.insert(b).second)
            continue;
        for (const auto &[dialog, line] : b->opens)
            if (model.opened.emplace(dialog, line).second)
                for (Block *inner : model.BlocksOf(dialog))
                    pending.push_back(inner);
    }
}

} // namespace qel
