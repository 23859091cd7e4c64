/*
 * The tokens of the resource language, as the lexer cuts them and the
 * preprocessor passes them on, and the parser's cursor over them. Every
 * stage reports a fault as a Failure whose text starts with its file and
 * line.
 */
#ifndef QEL_PLATFORM_RCGEN_TOKENS_H
#define QEL_PLATFORM_RCGEN_TOKENS_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rcgen {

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

// A read position in a file's tokens, with the look-ahead the parser and
// the expressions need.
class TokenCursor {
public:
    TokenCursor(std::vector<Token> tokens, std::string file) : t_(std::move(tokens)), file_(std::move(file)) {}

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
    void Skip() { pos_++; }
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
    // Takes a comma if one comes next.
    bool Comma()
    {
        if (!IsPunct(","))
            return false;
        pos_++;
        return true;
    }
    const std::string &File() const { return file_; }

private:
    std::vector<Token> t_;
    std::string file_;
    size_t pos_ = 0;
};

} // namespace rcgen

#endif
