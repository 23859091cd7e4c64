#include "lexer.h"

#include <cctype>
#include <cstring>

namespace rcgen {

Token Lexer::Next()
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

bool Lexer::NextLine()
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

std::string Lexer::RestOfLine()
{
    size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '\n')
        pos_++;
    return text_.substr(start, pos_ - start);
}

bool Lexer::LineStartsDirective() const
{
    size_t p = pos_;
    while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t'))
        p++;
    return p < text_.size() && text_[p] == '#';
}

void Lexer::SkipToHash()
{
    while (text_[pos_] != '#')
        pos_++;
    pos_++;
}

bool Lexer::SkipComment()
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

void Lexer::SkipSpace()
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

std::string Lexer::ReadString()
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

} // namespace rcgen
