/*
 * Reads a file line by line and appends its tokens to the output, acting on directives and
 * replacing macros on the way. Preprocess hands directive lines to Directive, which keeps the
 * stack of open conditionals and calls Preprocess again for an include. The macro table is shared
 * by all nested files, so a header's macros outlast its include; ForgetMacros must run between
 * separate inputs.
 */
#include "preprocessor.h"

#include <map>

#include "expressions.h"
#include "files.h"
#include "lexer.h"

namespace rcgen {

// Bodies are stored unexpanded, so a macro they name is looked up at the time of use. An empty
// body makes the name vanish from the output.
static std::map<std::string, std::vector<Token>> macros;

void ForgetMacros()
{
    macros.clear();
}

// Evaluates a conditional's expression: numbers, defined(X), !, &&, ||, ==, !=.
static int64_t Condition(const std::string &text, const std::string &where);

static void Directive(Lexer &lexer, const std::string &path, std::vector<Token> &out, std::vector<int> &active,
                      int depth)
{
    lexer.SkipToHash();
    Token name = lexer.Next();
    std::string rest = lexer.RestOfLine();
    // The innermost state is enough: a conditional opened in skipped text is pushed as 2, and
    // neither #elif nor #else turns a 2 into 1.
    bool on = active.empty() || active.back() == 1;
    const std::string &d = name.text;
    if (d == "if" || d == "ifdef" || d == "ifndef") {
        int state = 2; // 1 taking, 0 waiting for a true branch, 2 skipping it all
        if (on) {
            std::string word = rest.substr(0, rest.find_first_of(" \t\r/"));
            size_t first = word.find_first_not_of(" \t");
            word = first == std::string::npos ? "" : word.substr(first);
            bool value = d == "if"      ? Condition(rest, name.where) != 0
                         : d == "ifdef" ? macros.count(word) > 0
                                        : macros.count(word) == 0;
            state = value ? 1 : 0;
        }
        // Pushed even in skipped text, so that its #endif has an entry to remove.
        active.push_back(state);
    } else if (d == "elif") {
        if (active.empty())
            throw Failure(name.where + ": #elif without #if");
        // Once a branch was taken, later ones are left out unevaluated: #if 0, #elif 1, #else goes
        // through 0, 1, 2.
        if (active.back() == 1)
            active.back() = 2;
        else if (active.back() == 0 && Condition(rest, name.where))
            active.back() = 1;
    } else if (d == "else") {
        if (active.empty())
            throw Failure(name.where + ": #else without #if");
        active.back() = active.back() == 0 ? 1 : 2;
    } else if (d == "endif") {
        if (active.empty())
            throw Failure(name.where + ": #endif without #if");
        // Handled above the test for skipped text; otherwise a false branch could never be closed.
        active.pop_back();
    } else if (!on) {
        return;
    } else if (d == "include") {
        size_t open = rest.find('"');
        if (open == std::string::npos)
            return; // <system headers>: their constants are built in
        size_t close = rest.find('"', open + 1);
        // The included tokens land in out at this very point, and depth grows to bound the
        // nesting.
        Preprocess(Locate(rest.substr(open + 1, close - open - 1), path), out, depth + 1);
    } else if (d == "define") {
        Lexer line(rest, path);
        Token macro = line.Next();
        if (macro.kind != Token::Name)
            throw Failure(name.where + ": #define needs a name");
        std::vector<Token> body;
        for (Token t = line.Next(); t.kind != Token::End; t = line.Next())
            body.push_back(t);
        macros[macro.text] = body;
    } else if (d == "undef") {
        Lexer line(rest, path);
        macros.erase(line.Next().text);
    } else if (d == "pragma" || d == "error" || d == "line") {
        if (d == "error")
            throw Failure(name.where + ": #error" + rest);
    } else {
        throw Failure(name.where + ": unknown directive #" + d);
    }
}

// Appends a token with its macros replaced (object-like macros only).
static void Expand(const Token &t, std::vector<Token> &out, int depth)
{
    auto m = t.kind == Token::Name ? macros.find(t.text) : macros.end();
    // The depth limit ends a macro that names itself: past 32 levels the name is passed on
    // unchanged.
    if (m == macros.end() || depth > 32) {
        out.push_back(t);
        return;
    }
    for (Token body : m->second) {
        // Errors then point to the line that uses the macro, not to its #define.
        body.where = t.where;
        Expand(body, out, depth + 1);
    }
}

void Preprocess(const std::string &path, std::vector<Token> &out, int depth)
{
    // Stops a file that includes itself without end.
    if (depth > 16)
        throw Failure(path + ": includes nest too deep");
    std::string text = ReadFile(path);
    Lexer lexer(text, path);
    // Local to this file, so a conditional must close in the file that opened it.
    std::vector<int> active;
    do {
        if (lexer.LineStartsDirective()) {
            Directive(lexer, path, out, active, depth);
            // In a do-while, continue still runs NextLine, which moves off the directive's line.
            continue;
        }
        bool on = active.empty() || active.back() == 1;
        // Skipped lines are lexed as well, to reach their end; only their tokens are dropped.
        for (Token t = lexer.Next(); t.kind != Token::End; t = lexer.Next())
            if (on)
                Expand(t, out, 0);
    } while (lexer.NextLine());
    if (!active.empty())
        throw Failure(path + ": #if without #endif");
}

static int64_t Condition(const std::string &text, const std::string &where)
{
    Lexer line(text, where);
    std::vector<Token> tokens;
    for (Token t = line.Next(); t.kind != Token::End; t = line.Next()) {
        // Must be caught before Expand, which would put the macro's body in place of the name
        // being asked about. Both defined X and defined(X) become the number 1 or 0.
        if (t.kind == Token::Name && t.text == "defined") {
            Token a = line.Next();
            bool paren = a.text == "(";
            Token n = paren ? line.Next() : a;
            if (paren)
                line.Next();
            Token v;
            v.kind = Token::Number;
            v.value = macros.count(n.text) ? 1 : 0;
            tokens.push_back(v);
            continue;
        }
        Expand(t, tokens, 0);
    }
    return ConditionValue(tokens, where);
}

} // namespace rcgen
