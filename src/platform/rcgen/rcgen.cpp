// Resource table generator: reads the program's .rc files (the same files
// the Windows resource compiler takes) and writes a C++ file with the dialog
// templates, data resources and icon names as tables for the Linux layer.
//
//   qel_rcgen -o out.cpp [-d out.d] [-I dir]... file.rc...
//
// It understands the part of the resource language our programs use:
// DIALOG/DIALOGEX with STYLE, EXSTYLE, CAPTION, FONT and the usual control
// statements, RCDATA (a file or inline values), ICON, user types taken from
// files, #include, #define of numeric constants and simple conditionals.
// Other resource kinds (string tables, menus, version information) are
// skipped.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "resource_index.h"

namespace {

struct Token {
    enum Kind { Name, Number, String, Punct, End } kind = End;
    std::string text;  // identifier, punctuation, or string bytes
    int64_t value = 0; // numbers
    bool isLong = false;
    std::string where;
};

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<std::string> includeDirs;
std::set<std::string> dependencies;
std::map<std::string, std::vector<Token>> macros;

const std::map<std::string, int64_t> &Constants()
{
    static const std::map<std::string, int64_t> table = {
        {"WS_OVERLAPPED", 0}, {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000}, {"WS_MINIMIZE", 0x20000000},
        {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000}, {"WS_CLIPSIBLINGS", 0x04000000},
        {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000}, {"WS_CAPTION", 0x00C00000},
        {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000}, {"WS_VSCROLL", 0x00200000},
        {"WS_HSCROLL", 0x00100000}, {"WS_SYSMENU", 0x00080000}, {"WS_THICKFRAME", 0x00040000},
        {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000}, {"WS_MINIMIZEBOX", 0x00020000},
        {"WS_MAXIMIZEBOX", 0x00010000}, {"WS_OVERLAPPEDWINDOW", 0x00CF0000}, {"WS_POPUPWINDOW", 0x80880000},
        {"WS_EX_DLGMODALFRAME", 0x1}, {"WS_EX_TOPMOST", 0x8}, {"WS_EX_TRANSPARENT", 0x20},
        {"WS_EX_TOOLWINDOW", 0x80}, {"WS_EX_WINDOWEDGE", 0x100}, {"WS_EX_CLIENTEDGE", 0x200},
        {"WS_EX_CONTEXTHELP", 0x400}, {"WS_EX_STATICEDGE", 0x20000}, {"WS_EX_APPWINDOW", 0x40000},
        {"WS_EX_CONTROLPARENT", 0x10000},
        {"DS_ABSALIGN", 0x1}, {"DS_SYSMODAL", 0x2}, {"DS_3DLOOK", 0x4}, {"DS_FIXEDSYS", 0x8},
        {"DS_NOFAILCREATE", 0x10}, {"DS_LOCALEDIT", 0x20}, {"DS_SETFONT", 0x40}, {"DS_MODALFRAME", 0x80},
        {"DS_NOIDLEMSG", 0x100}, {"DS_SETFOREGROUND", 0x200}, {"DS_CONTROL", 0x400}, {"DS_CENTER", 0x800},
        {"DS_CENTERMOUSE", 0x1000}, {"DS_CONTEXTHELP", 0x2000}, {"DS_SHELLFONT", 0x48},
        {"ES_LEFT", 0}, {"ES_CENTER", 1}, {"ES_RIGHT", 2}, {"ES_MULTILINE", 4}, {"ES_UPPERCASE", 8},
        {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80},
        {"ES_NOHIDESEL", 0x100}, {"ES_OEMCONVERT", 0x400}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000},
        {"ES_NUMBER", 0x2000},
        {"BS_PUSHBUTTON", 0}, {"BS_DEFPUSHBUTTON", 1}, {"BS_CHECKBOX", 2}, {"BS_AUTOCHECKBOX", 3},
        {"BS_RADIOBUTTON", 4}, {"BS_3STATE", 5}, {"BS_AUTO3STATE", 6}, {"BS_GROUPBOX", 7},
        {"BS_USERBUTTON", 8}, {"BS_AUTORADIOBUTTON", 9}, {"BS_OWNERDRAW", 0xB}, {"BS_LEFTTEXT", 0x20},
        {"BS_TEXT", 0}, {"BS_ICON", 0x40}, {"BS_BITMAP", 0x80}, {"BS_LEFT", 0x100}, {"BS_RIGHT", 0x200},
        {"BS_CENTER", 0x300}, {"BS_TOP", 0x400}, {"BS_BOTTOM", 0x800}, {"BS_VCENTER", 0xC00},
        {"BS_PUSHLIKE", 0x1000}, {"BS_MULTILINE", 0x2000}, {"BS_NOTIFY", 0x4000}, {"BS_FLAT", 0x8000},
        {"SS_LEFT", 0}, {"SS_CENTER", 1}, {"SS_RIGHT", 2}, {"SS_ICON", 3}, {"SS_BLACKRECT", 4},
        {"SS_GRAYRECT", 5}, {"SS_WHITERECT", 6}, {"SS_BLACKFRAME", 7}, {"SS_GRAYFRAME", 8},
        {"SS_WHITEFRAME", 9}, {"SS_SIMPLE", 0xB}, {"SS_LEFTNOWORDWRAP", 0xC}, {"SS_BITMAP", 0xE},
        {"SS_ETCHEDHORZ", 0x10}, {"SS_ETCHEDVERT", 0x11}, {"SS_ETCHEDFRAME", 0x12}, {"SS_NOPREFIX", 0x80},
        {"SS_NOTIFY", 0x100}, {"SS_CENTERIMAGE", 0x200}, {"SS_SUNKEN", 0x1000},
        {"PBS_SMOOTH", 1}, {"PBS_VERTICAL", 4},
        {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5}, {"IDYES", 6},
        {"IDNO", 7}, {"IDCLOSE", 8}, {"IDHELP", 9}, {"IDC_STATIC", -1},
        {"FW_DONTCARE", 0}, {"FW_THIN", 100}, {"FW_LIGHT", 300}, {"FW_NORMAL", 400}, {"FW_MEDIUM", 500},
        {"FW_SEMIBOLD", 600}, {"FW_BOLD", 700}, {"FW_HEAVY", 900}, {"ANSI_CHARSET", 0},
        {"DEFAULT_CHARSET", 1},
        {"LANG_NEUTRAL", 0}, {"LANG_ENGLISH", 9}, {"SUBLANG_NEUTRAL", 0}, {"SUBLANG_DEFAULT", 1},
        {"SUBLANG_ENGLISH_US", 1},
    };
    return table;
}

// ---- reading and preprocessing -------------------------------------------

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    dependencies.insert(path);
    return text.str();
}

std::string Folder(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string Locate(const std::string &name, const std::string &from)
{
    if (!name.empty() && name[0] == '/')
        return name;
    std::vector<std::string> dirs = {Folder(from)};
    dirs.insert(dirs.end(), includeDirs.begin(), includeDirs.end());
    for (const std::string &dir : dirs) {
        std::string candidate = dir + "/" + name;
        if (std::ifstream(candidate))
            return candidate;
    }
    throw Failure(from + ": cannot find " + name);
}

class Lexer {
public:
    Lexer(const std::string &text, const std::string &file) : text_(text), file_(file) {}

    // The next token of a line; End at the end of the line.
    Token Next()
    {
        SkipSpace();
        Token t;
        t.where = file_ + ":" + std::to_string(line_);
        if (pos_ >= text_.size() || text_[pos_] == '\n')
            return t;
        char c = text_[pos_];
        if (c == '"' || ((c == 'L' || c == 'l') && Peek(1) == '"')) {
            if (c != '"')
                pos_++;
            t.kind = Token::String;
            t.text = ReadString();
        } else if (std::isdigit((unsigned char)c)) {
            t.kind = Token::Number;
            size_t start = pos_;
            while (pos_ < text_.size() && std::isalnum((unsigned char)text_[pos_]))
                pos_++;
            std::string digits = text_.substr(start, pos_ - start);
            while (!digits.empty() && std::strchr("LlUu", digits.back())) {
                if (digits.back() == 'L' || digits.back() == 'l')
                    t.isLong = true;
                digits.pop_back();
            }
            t.value = (int64_t)std::stoull(digits, nullptr, 0);
            t.text = digits;
        } else if (std::isalpha((unsigned char)c) || c == '_') {
            t.kind = Token::Name;
            size_t start = pos_;
            while (pos_ < text_.size() && (std::isalnum((unsigned char)text_[pos_]) || text_[pos_] == '_'))
                pos_++;
            t.text = text_.substr(start, pos_ - start);
        } else {
            t.kind = Token::Punct;
            t.text = std::string(1, c);
            pos_++;
        }
        return t;
    }

    // Moves past the end of the current line; false at the end of the text.
    bool NextLine()
    {
        while (pos_ < text_.size() && text_[pos_] != '\n') {
            if (text_[pos_] == '"')
                ReadString();
            else if (!SkipComment())
                pos_++;
        }
        if (pos_ >= text_.size())
            return false;
        pos_++;
        line_++;
        return true;
    }

    // The rest of the line as raw text (for directives).
    std::string RestOfLine()
    {
        size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != '\n')
            pos_++;
        return text_.substr(start, pos_ - start);
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    bool LineStartsDirective()
    {
        size_t p = pos_;
        while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t'))
            p++;
        return p < text_.size() && text_[p] == '#';
    }
    void SkipToHash()
    {
        while (text_[pos_] != '#')
            pos_++;
        pos_++;
    }
    int Line() const { return line_; }

private:
    char Peek(size_t ahead) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : 0; }

    bool SkipComment()
    {
        if (text_[pos_] == '/' && Peek(1) == '/') {
            while (pos_ < text_.size() && text_[pos_] != '\n')
                pos_++;
            return true;
        }
        if (text_[pos_] == '/' && Peek(1) == '*') {
            pos_ += 2;
            while (pos_ < text_.size() && !(text_[pos_] == '*' && Peek(1) == '/')) {
                if (text_[pos_] == '\n')
                    line_++;
                pos_++;
            }
            pos_ += 2;
            return true;
        }
        return false;
    }

    void SkipSpace()
    {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\f')
                pos_++;
            else if (c == '\\' && Peek(1) == '\n')
                pos_ += 2, line_++;
            else if (c == '\\' && Peek(1) == '\r' && Peek(2) == '\n')
                pos_ += 3, line_++;
            else if (!SkipComment())
                return;
        }
    }

    std::string ReadString()
    {
        std::string out;
        pos_++;
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] == '\n')
                throw Failure(file_ + ":" + std::to_string(line_) + ": unterminated string");
            char c = text_[pos_++];
            if (c == '"') {
                if (Peek(0) == '"') {
                    out += '"';
                    pos_++;
                    continue;
                }
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            char e = text_[pos_++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case 'x': {
                int v = 0, n = 0;
                while (n < 2 && std::isxdigit((unsigned char)Peek(0)))
                    v = v * 16 + std::stoi(std::string(1, text_[pos_++]), nullptr, 16), n++;
                out += (char)v;
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int v = e - '0', n = 1;
                    while (n < 3 && Peek(0) >= '0' && Peek(0) <= '7')
                        v = v * 8 + (text_[pos_++] - '0'), n++;
                    out += (char)v;
                } else {
                    out += e;
                }
            }
        }
    }

    const std::string &text_;
    std::string file_;
    size_t pos_ = 0;
    int line_ = 1;
};

void Preprocess(const std::string &path, std::vector<Token> &out, int depth);

// Evaluates a conditional's expression: numbers, defined(X), !, &&, ||, ==, !=.
int64_t Condition(const std::string &text, const std::string &where);

void Directive(Lexer &lexer, const std::string &path, std::vector<Token> &out, std::vector<int> &active,
               int depth)
{
    lexer.SkipToHash();
    Token name = lexer.Next();
    std::string rest = lexer.RestOfLine();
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
        active.push_back(state);
    } else if (d == "elif") {
        if (active.empty())
            throw Failure(name.where + ": #elif without #if");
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
        active.pop_back();
    } else if (!on) {
        return;
    } else if (d == "include") {
        size_t open = rest.find('"');
        if (open == std::string::npos)
            return; // <system headers>: their constants are built in
        size_t close = rest.find('"', open + 1);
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
void Expand(const Token &t, std::vector<Token> &out, int depth)
{
    auto m = t.kind == Token::Name ? macros.find(t.text) : macros.end();
    if (m == macros.end() || depth > 32) {
        out.push_back(t);
        return;
    }
    for (Token body : m->second) {
        body.where = t.where;
        Expand(body, out, depth + 1);
    }
}

void Preprocess(const std::string &path, std::vector<Token> &out, int depth)
{
    if (depth > 16)
        throw Failure(path + ": includes nest too deep");
    std::string text = ReadFile(path);
    Lexer lexer(text, path);
    std::vector<int> active;
    do {
        if (lexer.LineStartsDirective()) {
            Directive(lexer, path, out, active, depth);
            continue;
        }
        bool on = active.empty() || active.back() == 1;
        for (Token t = lexer.Next(); t.kind != Token::End; t = lexer.Next())
            if (on)
                Expand(t, out, 0);
    } while (lexer.NextLine());
    if (!active.empty())
        throw Failure(path + ": #if without #endif");
}

int64_t Condition(const std::string &text, const std::string &where)
{
    Lexer line(text, where);
    std::vector<Token> tokens;
    for (Token t = line.Next(); t.kind != Token::End; t = line.Next()) {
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
    // Left to right: operands joined by || and && (enough for our headers).
    int64_t result = 0;
    bool haveOr = false, andValue = true;
    size_t i = 0;
    auto operand = [&]() -> int64_t {
        bool negate = false;
        while (i < tokens.size() && tokens[i].text == "!")
            negate = !negate, i++;
        if (i >= tokens.size())
            throw Failure(where + ": bad #if");
        const Token &t = tokens[i++];
        int64_t v = t.kind == Token::Number ? t.value : 0;
        if (i + 1 < tokens.size() && (tokens[i].text == "=" || tokens[i].text == "!") && tokens[i + 1].text == "=") {
            bool equal = tokens[i].text == "=";
            i += 2;
            int64_t w = i < tokens.size() && tokens[i].kind == Token::Number ? tokens[i].value : 0;
            i++;
            v = equal ? v == w : v != w;
        }
        return negate ? !v : v;
    };
    while (i < tokens.size()) {
        andValue = andValue && operand() != 0;
        if (i + 1 < tokens.size() && tokens[i].text == "&" && tokens[i + 1].text == "&") {
            i += 2;
            continue;
        }
        if (i + 1 < tokens.size() && tokens[i].text == "|" && tokens[i + 1].text == "|")
            i += 2;
        else
            i = tokens.size();
        result = result || andValue;
        haveOr = true;
        andValue = true;
    }
    return haveOr ? result : 0;
}

// ---- parsing ----------------------------------------------------------------

struct Item {
    std::string className, text;
    int64_t id = 0, style = 0, exStyle = 0;
    int64_t x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog {
    int64_t style = 0x80880000, exStyle = 0; // WS_POPUP | WS_BORDER | WS_SYSMENU
    int64_t x = 0, y = 0, cx = 0, cy = 0;
    bool hasCaption = false, hasFont = false;
    std::string caption, face;
    int64_t fontSize = 8, weight = 400, italic = 0;
    std::vector<Item> items;
};

struct Resource {
    std::string typeName, name; // empty when numeric
    int64_t typeId = 0, nameId = 0;
    std::string data;           // data resources
    bool isDialog = false;
    Dialog dialog;
};

class Parser {
public:
    Parser(std::vector<Token> tokens, std::string file) : t_(std::move(tokens)), file_(std::move(file)) {}

    void Parse(std::vector<Resource> &out)
    {
        while (!AtEnd()) {
            if (IsWord("LANGUAGE")) {
                pos_++;
                Number();
                Expect(",");
                Number();
                continue;
            }
            if (IsWord("STRINGTABLE")) {
                pos_++;
                SkipOptionsAndBlock();
                continue;
            }
            Resource r;
            const Token &name = Take();
            if (name.kind == Token::Number)
                r.nameId = name.value;
            else if (name.kind == Token::Name || name.kind == Token::String)
                r.name = name.text;
            else
                throw Failure(name.where + ": expected a resource name, found '" + name.text + "'");
            const Token &type = Take();
            if (type.kind == Token::Name && (type.text == "DIALOG" || type.text == "DIALOGEX")) {
                ParseDialog(r.dialog, type.text == "DIALOGEX");
                r.isDialog = true;
                r.typeId = 5;
            } else if (type.kind == Token::Name && (type.text == "MENU" || type.text == "MENUEX" ||
                                                    type.text == "ACCELERATORS" || type.text == "VERSIONINFO")) {
                SkipOptionsAndBlock();
                continue;
            } else {
                if (type.kind == Token::Number)
                    r.typeId = type.value;
                else if (type.text == "RCDATA")
                    r.typeId = 10;
                else if (type.text == "ICON")
                    r.typeId = 14;
                else if (type.text == "BITMAP")
                    r.typeId = 2;
                else if (type.text == "CURSOR")
                    r.typeId = 12;
                else if (type.kind == Token::Name || type.kind == Token::String)
                    r.typeName = type.text;
                else
                    throw Failure(type.where + ": expected a resource type");
                SkipMemoryOptions();
                if (Peek().kind == Token::String) {
                    std::string path = Locate(Take().text, file_);
                    if (r.typeId != 14 && r.typeId != 12 && r.typeId != 2)
                        r.data = ReadFile(path);
                } else {
                    r.data = InlineData();
                }
            }
            out.push_back(r);
        }
    }

private:
    bool AtEnd() const { return pos_ >= t_.size(); }
    const Token &Peek() const
    {
        static Token end;
        return AtEnd() ? end : t_[pos_];
    }
    const Token &Take()
    {
        if (AtEnd())
            throw Failure(file_ + ": unexpected end of file");
        return t_[pos_++];
    }
    bool IsWord(const char *word) const { return Peek().kind == Token::Name && Peek().text == word; }
    bool IsPunct(const char *p) const { return Peek().kind == Token::Punct && Peek().text == p; }
    bool IsBegin() const { return IsWord("BEGIN") || IsPunct("{"); }
    bool IsEnd() const { return IsWord("END") || IsPunct("}"); }
    void Expect(const char *p)
    {
        const Token &t = Take();
        if (t.text != p)
            throw Failure(t.where + ": expected '" + p + "', found '" + t.text + "'");
    }
    bool Comma()
    {
        if (!IsPunct(","))
            return false;
        pos_++;
        return true;
    }

    void SkipMemoryOptions()
    {
        static const std::set<std::string> options = {"PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED",
                                                      "DISCARDABLE", "PURE", "IMPURE"};
        while (Peek().kind == Token::Name && options.count(Peek().text))
            pos_++;
    }

    void SkipOptionsAndBlock()
    {
        while (!AtEnd() && !IsBegin())
            pos_++;
        int depth = 0;
        do {
            if (IsBegin())
                depth++;
            else if (IsEnd())
                depth--;
            pos_++;
        } while (!AtEnd() && depth > 0);
    }

    int64_t Primary()
    {
        const Token &t = Take();
        if (t.kind == Token::Number)
            return t.value;
        if (t.kind == Token::Punct && t.text == "(") {
            int64_t v = Or();
            Expect(")");
            return v;
        }
        if (t.kind == Token::Punct && t.text == "-")
            return -Primary();
        if (t.kind == Token::Punct && t.text == "~")
            return ~Primary();
        if (t.kind == Token::Punct && t.text == "+")
            return Primary();
        if (t.kind == Token::Name) {
            auto c = Constants().find(t.text);
            if (c != Constants().end())
                return c->second;
        }
        throw Failure(t.where + ": expected a number, found '" + t.text + "'");
    }
    int64_t Mul()
    {
        int64_t v = Primary();
        while (IsPunct("*") || IsPunct("/")) {
            bool times = Take().text == "*";
            int64_t w = Primary();
            v = times ? v * w : (w ? v / w : 0);
        }
        return v;
    }
    int64_t Add()
    {
        int64_t v = Mul();
        while (IsPunct("+") || IsPunct("-")) {
            bool plus = Take().text == "+";
            int64_t w = Mul();
            v = plus ? v + w : v - w;
        }
        return v;
    }
    int64_t And()
    {
        int64_t v = Add();
        while (IsPunct("&")) {
            pos_++;
            v &= Add();
        }
        return v;
    }
    int64_t Or()
    {
        int64_t v = And();
        while (IsPunct("|")) {
            pos_++;
            v |= And();
        }
        return v;
    }
    int64_t Number() { return Or(); }

    // A style: bits joined by '|'; "NOT x" takes bits away from the default.
    int64_t Style(int64_t defaults)
    {
        int64_t set = 0, clear = 0;
        for (;;) {
            if (IsWord("NOT")) {
                pos_++;
                clear |= Primary();
            } else {
                set |= And();
            }
            if (!IsPunct("|"))
                break;
            pos_++;
        }
        return ((defaults | set) & ~clear) & 0xFFFFFFFF;
    }

    std::string InlineData()
    {
        if (!IsBegin())
            throw Failure(Peek().where + ": expected a file name or BEGIN");
        pos_++;
        std::string data;
        while (!IsEnd()) {
            if (Peek().kind == Token::String) {
                data += Take().text;
            } else {
                bool isLong = Peek().isLong;
                int64_t v = Number();
                for (int i = 0; i < (isLong ? 4 : 2); i++)
                    data += (char)((v >> (8 * i)) & 0xFF);
            }
            Comma();
        }
        pos_++;
        return data;
    }

    void ParseDialog(Dialog &d, bool extended)
    {
        SkipMemoryOptions();
        d.x = Number();
        Expect(",");
        d.y = Number();
        Expect(",");
        d.cx = Number();
        Expect(",");
        d.cy = Number();
        if (extended && Comma())
            Number();
        bool styled = false;
        while (!IsBegin()) {
            const Token &word = Take();
            if (word.text == "STYLE") {
                d.style = Style(0);
                styled = true;
            } else if (word.text == "EXSTYLE") {
                d.exStyle = Style(0);
            } else if (word.text == "CAPTION") {
                d.caption = StringArg();
                d.hasCaption = true;
            } else if (word.text == "FONT") {
                d.hasFont = true;
                d.fontSize = Number();
                Expect(",");
                d.face = StringArg();
                if (Comma())
                    d.weight = Number();
                if (Comma())
                    d.italic = Number();
                if (Comma())
                    Number();
            } else if (word.text == "LANGUAGE") {
                Number();
                Expect(",");
                Number();
            } else if (word.text == "CHARACTERISTICS" || word.text == "VERSION") {
                Number();
            } else if (word.text == "CLASS" || word.text == "MENU") {
                Take();
            } else {
                throw Failure(word.where + ": unknown dialog statement '" + word.text + "'");
            }
        }
        (void)styled;
        if (d.hasCaption)
            d.style |= 0x00C00000; // WS_CAPTION
        if (d.hasFont)
            d.style |= 0x40;       // DS_SETFONT
        pos_++;
        while (!IsEnd())
            d.items.push_back(Control(extended));
        pos_++;
    }

    std::string StringArg()
    {
        const Token &t = Take();
        if (t.kind != Token::String)
            throw Failure(t.where + ": expected a string");
        return t.text;
    }

    // Text of a control: a string, or a number (an icon's resource id).
    std::string TextArg()
    {
        if (Peek().kind == Token::String)
            return Take().text;
        if (Peek().kind == Token::Name && !Constants().count(Peek().text))
            return Take().text;
        return "#" + std::to_string(Number());
    }

    void Rectangle(Item &item, bool sizeOptional)
    {
        item.x = Number();
        Expect(",");
        item.y = Number();
        if (sizeOptional && !IsPunct(","))
            return;
        Expect(",");
        item.cx = Number();
        Expect(",");
        item.cy = Number();
    }

    void Tail(Item &item, int64_t defaults, bool extended)
    {
        item.style = defaults;
        if (Comma())
            item.style = Style(defaults);
        if (Comma())
            item.exStyle = Style(0);
        if (extended && Comma())
            Number();
    }

    Item Control(bool extended)
    {
        static const int64_t child = 0x50000000; // WS_CHILD | WS_VISIBLE
        static const int64_t tab = 0x00010000, group = 0x00020000, border = 0x00800000;
        static const std::map<std::string, std::pair<const char *, int64_t>> textControls = {
            {"LTEXT", {"STATIC", child | group | 0}},
            {"CTEXT", {"STATIC", child | group | 1}},
            {"RTEXT", {"STATIC", child | group | 2}},
            {"PUSHBUTTON", {"BUTTON", child | tab | 0}},
            {"DEFPUSHBUTTON", {"BUTTON", child | tab | 1}},
            {"CHECKBOX", {"BUTTON", child | tab | 2}},
            {"AUTOCHECKBOX", {"BUTTON", child | tab | 3}},
            {"RADIOBUTTON", {"BUTTON", child | 4}},
            {"STATE3", {"BUTTON", child | tab | 5}},
            {"AUTO3STATE", {"BUTTON", child | tab | 6}},
            {"GROUPBOX", {"BUTTON", child | 7}},
            {"AUTORADIOBUTTON", {"BUTTON", child | 9}},
        };
        static const std::map<std::string, std::pair<const char *, int64_t>> plainControls = {
            {"EDITTEXT", {"EDIT", child | tab | border}},
            {"LISTBOX", {"LISTBOX", child | tab | border | 0x1}},
            {"COMBOBOX", {"COMBOBOX", child | tab}},
            {"SCROLLBAR", {"SCROLLBAR", child}},
        };
        const Token &word = Take();
        Item item;
        auto text = textControls.find(word.text);
        auto plain = plainControls.find(word.text);
        if (text != textControls.end()) {
            item.className = text->second.first;
            item.text = TextArg();
            Expect(",");
            item.id = Number();
            Expect(",");
            Rectangle(item, false);
            Tail(item, text->second.second, extended);
        } else if (plain != plainControls.end()) {
            item.className = plain->second.first;
            item.id = Number();
            Expect(",");
            Rectangle(item, false);
            Tail(item, plain->second.second, extended);
        } else if (word.text == "ICON") {
            item.className = "STATIC";
            item.text = TextArg();
            Expect(",");
            item.id = Number();
            Expect(",");
            Rectangle(item, true);
            Tail(item, child | 3, extended);
        } else if (word.text == "CONTROL") {
            item.text = TextArg();
            Expect(",");
            item.id = Number();
            Expect(",");
            const Token &cls = Take();
            // the class names of the common controls' header, by their macros
            item.className = cls.kind == Token::Name && (cls.text == "PROGRESS_CLASS" || cls.text == "PROGRESS_CLASSA")
                                 ? "msctls_progress32"
                                 : cls.text;
            Expect(",");
            item.style = Style(child);
            Expect(",");
            Rectangle(item, false);
            if (Comma())
                item.exStyle = Style(0);
            if (extended && Comma())
                Number();
        } else {
            throw Failure(word.where + ": unknown control statement '" + word.text + "'");
        }
        return item;
    }

    std::vector<Token> t_;
    std::string file_;
    size_t pos_ = 0;
};

// ---- output -----------------------------------------------------------------

std::string Literal(const std::string &bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\')
            out += '\\', out += (char)c;
        else if (c >= 0x20 && c < 0x7F && c != '?')
            out += (char)c;
        else {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        }
    }
    return out + "\"";
}

std::string Hex(int64_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08Xu", (unsigned)(v & 0xFFFFFFFF));
    return text;
}

// Checks, at compile time, that a reader of the built file finds every
// field where resource_index.h says.
std::string LayoutChecks()
{
    static const char *const checks[][2] = {
        {"QelResourceSet, resources", "SetResourcesAt"}, {"QelResourceSet, count", "SetCountAt"},
        {"QelResource, typeName", "ResourceTypeNameAt"}, {"QelResource, typeId", "ResourceTypeIdAt"},
        {"QelResource, name", "ResourceNameAt"},         {"QelResource, nameId", "ResourceNameIdAt"},
        {"QelResource, data", "ResourceDataAt"},         {"QelResource, size", "ResourceDataSizeAt"},
        {"QelDialogTemplate, itemCount", "TemplateItemCountAt"}, {"QelDialogTemplate, items", "TemplateItemsAt"},
        {"QelDialogItem, id", "ItemIdAt"},
    };
    std::string out;
    for (const auto &check : checks)
        out += std::string("static_assert(offsetof(") + check[0] + ") == " + check[1] +
               "(sizeof(void *)), \"resource_index.h\");\n";
    out += "static_assert(sizeof(QelResource) == ResourceSize(sizeof(void *)), \"resource_index.h\");\n"
           "static_assert(sizeof(QelDialogItem) == ItemSize(sizeof(void *)), \"resource_index.h\");\n\n";
    return out;
}

void Write(const std::vector<Resource> &resources, std::ostream &out)
{
    out << "// Generated by qel_rcgen from the program's .rc files; do not edit.\n"
           "#include <cstddef>\n\n"
           "#include \"platform/linux/window_system.h\"\n"
           "#include \"platform/rcgen/resource_index.h\"\n\n"
        << LayoutChecks() << "namespace {\n\n";
    for (size_t i = 0; i < resources.size(); i++) {
        const Resource &r = resources[i];
        if (r.isDialog) {
            const Dialog &d = r.dialog;
            if (!d.items.empty()) {
                out << "const QelDialogItem items" << i << "[] = {\n";
                for (const Item &item : d.items)
                    out << "    {" << Literal(item.className) << ", " << Literal(item.text) << ", "
                        << (int)item.id << ", " << Hex(item.style) << ", " << Hex(item.exStyle) << ", " << item.x
                        << ", " << item.y << ", " << item.cx << ", " << item.cy << "},\n";
                out << "};\n";
            }
            out << "const QelDialogTemplate dialog" << i << " = {" << Hex(d.style) << ", " << Hex(d.exStyle) << ", "
                << d.x << ", " << d.y << ", " << d.cx << ", " << d.cy << ", "
                << (d.hasCaption ? Literal(d.caption) : "nullptr") << ", "
                << (d.hasFont ? Literal(d.face) : "nullptr") << ", " << d.fontSize << ", " << d.weight << ", "
                << d.italic << ", " << d.items.size() << ", "
                << (d.items.empty() ? std::string("nullptr") : "items" + std::to_string(i)) << "};\n\n";
        } else if (!r.data.empty()) {
            out << "const unsigned char data" << i << "[] = {";
            for (size_t b = 0; b < r.data.size(); b++)
                out << (b % 16 ? " " : "\n    ") << (int)(unsigned char)r.data[b] << ",";
            out << "\n};\n\n";
        }
    }
    out << "const QelResource resources[] = {\n";
    for (size_t i = 0; i < resources.size(); i++) {
        const Resource &r = resources[i];
        std::string data = r.isDialog ? "&dialog" + std::to_string(i) : r.data.empty() ? "nullptr" : "data" + std::to_string(i);
        std::string size = r.isDialog ? "sizeof dialog" + std::to_string(i) : std::to_string(r.data.size());
        out << "    {" << (r.typeName.empty() ? std::string("nullptr") : Literal(r.typeName)) << ", " << r.typeId << ", "
            << (r.name.empty() ? std::string("nullptr") : Literal(r.name)) << ", " << r.nameId << ", " << data << ", "
            << size << "},\n";
    }
    if (resources.empty())
        out << "    {nullptr, 0, nullptr, 0, nullptr, 0},\n";
    // The marker lets a tool find the tables in the built file (resource_index.h).
    out << "};\n\nstruct IndexedResources {\n    unsigned char marker[" << RESOURCE_INDEX_MARKER_SIZE
        << "];\n    QelResourceSet set;\n};\n\nIndexedResources indexedResources = {{";
    for (int i = 0; i < RESOURCE_INDEX_MARKER_SIZE; i++)
        out << (i ? ", " : "") << (int)(unsigned char)RESOURCE_INDEX_MARKER[i];
    out << "}, {resources, " << resources.size()
        << ", nullptr}};\n\n"
           "struct Registration {\n    Registration() { QelRegisterResources(&indexedResources.set); }\n} "
           "registration;\n\n"
           "} // namespace\n";
}

} // namespace

int main(int argc, char **argv)
{
    std::string output, depfile;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (a == "-d" && i + 1 < argc) {
            depfile = argv[++i];
        } else if (a == "-I" && i + 1 < argc) {
            includeDirs.push_back(argv[++i]);
        } else {
            inputs.push_back(a);
        }
    }
    if (output.empty() || inputs.empty()) {
        std::fprintf(stderr, "usage: qel_rcgen -o out.cpp [-d out.d] [-I dir]... file.rc...\n");
        return 2;
    }
    try {
        std::vector<Resource> resources;
        for (const std::string &input : inputs) {
            macros.clear();
            std::vector<Token> tokens;
            Preprocess(input, tokens, 0);
            Parser(tokens, input).Parse(resources);
        }
        std::ostringstream text;
        Write(resources, text);
        std::ofstream out(output, std::ios::binary);
        out << text.str();
        if (!out)
            throw Failure("cannot write " + output);
        if (!depfile.empty()) {
            std::ofstream dep(depfile);
            dep << output << ":";
            for (const std::string &d : dependencies)
                dep << " \\\n  " << d;
            dep << "\n";
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qel_rcgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
