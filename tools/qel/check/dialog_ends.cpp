/*
 * Reports opened dialogs that can never end, opened dialogs whose default button or Cancel has no
 * block, and dialog blocks that nothing running opens. Both entry points depend on the opened map
 * that Reach fills, so Reach must come first: one judges the dialogs in the map, the other warns
 * of those absent from it. Findings are added to the model's diagnostics.
 */
#include "check/checks.h"

namespace qel {

namespace {

/* True when a block of the dialog, or of a dialog it opens, aborts. */
bool CanAbort(const ScriptModel &model, const std::string &dialog, std::set<std::string> &seen)
{
    // Dialogs may open each other in a circle (A opens B, B opens A), so a second visit answers
    // false; the first visit already accounts for that dialog's blocks.
    if (!seen.insert(dialog).second)
        return false;
    for (Block *b : model.BlocksOf(dialog)) {
        if (b->aborts)
            return true;
        for (const auto &opened : b->opens)
            if (CanAbort(model, opened.first, seen))
                return true;
    }
    return false;
}

/* A dialog closes only through CloseDialog or Abort in its blocks; its
   default button and Cancel should do something. */
void CheckDialogEnds(ScriptModel &model, const std::string &dialog, int line)
{
    const DialogTemplate *found = model.module.FindDialog(dialog);
    if (!found)
        return;
    std::string name = model.Spelling(found->name);
    bool ends = false, initialisationEnds = false;
    std::set<int> answered;
    for (Block *b : model.BlocksOf(dialog)) {
        ends = ends || b->closes || b->aborts;
        initialisationEnds = initialisationEnds || (b->id == 0 && (b->closes || b->aborts));
        answered.insert(b->id);
    }
    std::set<std::string> seen;
    // CloseDialog in a dialog opened from here doesn't end this one, so only Abort is searched for
    // further down.
    if (!ends && !CanAbort(model, dialog, seen)) {
        model.Error(line, "the dialog " + Quoted(name) + " never closes: none of its blocks has CloseDialog or Abort, "
                                                        "so the installer would wait in it for ever");
        return;
    }
    // A dialog that ends in its initialisation (id 0) needs no answer to its buttons.
    if (initialisationEnds || Contains(messageDialogs, dialog))
        return;
    if (found->HasControl(ID_OK) && !answered.count(ID_OK))
        model.Warning(line, "the default button (control 1) of the dialog " + Quoted(name) + " does nothing: give it "
                            "a block " + name + ":$1");
    if (found->HasControl(ID_CANCEL) && !answered.count(ID_CANCEL))
        model.Warning(line, "Cancel (control 2) of the dialog " + Quoted(name) + " does nothing, nor do Escape and "
                            "the close box: give it a block " + name + ":$2");
}

} // namespace

void CheckDialogsClose(ScriptModel &model)
{
    // A dialog opened only through a misspelt name is skipped; one also opened by its right name
    // is checked.
    for (const auto &[dialog, line] : model.opened)
        if (model.named.count(dialog) || !model.guessed.count(dialog))
            CheckDialogEnds(model, dialog, line);
}

void CheckUnopenedDialogs(ScriptModel &model)
{
    std::set<std::string> said;
    // The insert stands last, so a dialog counts as reported only once the other conditions hold.
    for (const auto &b : model.blocks)
        if (b->usable && !b->dialog.empty() && !model.opened.count(b->dialog) &&
            !Contains(messageDialogs, b->dialog) && model.module.FindDialog(b->dialog) &&
            said.insert(b->dialog).second)
            model.Warning(b->line, "no block that runs opens the dialog " + Quoted(b->shown) +
                                       ", so its blocks never run");
}

} // namespace qel
