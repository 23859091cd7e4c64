/*
 * The walk through an install script as the installer reads it: the start
 * line and the main block, every block's lines with the blocks nested in
 * them, then the dialog blocks under their headers. What it finds goes
 * into the model; each line is handed to the checks of every line and its
 * command to the command's checks (checks.h) on the way.
 */
#ifndef QEL_TOOLS_CHECK_WALK_H
#define QEL_TOOLS_CHECK_WALK_H

#include <string>

#include "check/model.h"

namespace qel {

class Walk {
public:
    explicit Walk(ScriptModel &model) : m(model) {}

    /* Reads the whole script; false after an error that leaves nothing
       to check (no start line, no main block). */
    bool Run();

    /* Reads a block's lines from i to its "}" (consumed); returns the
       index after it. openedAt is the line of its "{". */
    size_t ParseBlock(size_t i, Context &context, int openedAt);

    /* Reads the line at i of a block with its checks; returns the index
       of the next line to read. */
    size_t ReadLine(size_t i, Context &context) { return BlockLine(i, context); }

    /* A $id reference in the running dialog. */
    void CheckReference(const std::string &reference, int line, Context &context);

    /* An operand: !, then $id, a number or a variable. The operand of an
       assignment (wholeRest) keeps its trailing blanks. */
    void CheckOperand(const std::string &text, int line, Context &context, bool wholeRest);

    ScriptModel &m;

private:
    size_t StartOfMainBlock();
    size_t BlockLine(size_t i, Context &context);
    size_t OtherLine(size_t i, Context &context, const std::string &keyword);
    void Assignment(const ScriptLine &l, size_t equals, Context &context);
    void TopLevel(size_t i);
    size_t PassNested(size_t i);
    size_t Header(size_t i);
    size_t MessagesBlock(size_t i, const std::string &tag);
    bool IsHeader(size_t i) const;

    bool unclosedSaid = false;
    size_t endedAt = size_t(-1); /* a header met inside a block ends every open block there */
    int mainOpenedAt = 0;
};

} // namespace qel

#endif
