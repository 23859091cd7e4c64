/*
 * The tokenizer: cuts a file's text into tokens line by line (directives
 * are lines of their own), passing over comments and joined lines.
 */
#ifndef QEL_PLATFORM_RCGEN_LEXER_H
#define QEL_PLATFORM_RCGEN_LEXER_H

#include <string>

#include "tokens.h"

namespace rcgen {

class Lexer {
public:
    Lexer(const std::string &text, const std::string &file) : text_(text), file_(file) {}

    // The next token of a line; End at the end of the line.
    Token Next();

    // Moves past the end of the current line; false at the end of the text.
    bool NextLine();

    // The rest of the line as raw text (for directives).
    std::string RestOfLine();

    bool AtEnd() const { return pos_ >= text_.size(); }
    bool LineStartsDirective() const;
    void SkipToHash();
    int Line() const { return line_; }

private:
    char Peek(size_t ahead) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : 0; }
    bool SkipComment();
    void SkipSpace();
    std::string ReadString();

    const std::string &text_;
    std::string file_;
    size_t pos_ = 0;
    int line_ = 1;
};

} // namespace rcgen

#endif
