#include "expressions.h"

namespace rcgen {

static int64_t Or(TokenCursor &in);

int64_t Primary(TokenCursor &in)
{
    const Token &t = in.Take();
    if (t.kind == Token::Number)
        return t.value;
    if (t.kind == Token::Punct && t.text == "(") {
        int64_t v = Or(in);
        in.Expect(")");
        return v;
    }
    if (t.kind == Token::Punct && t.text == "-")
        return -Primary(in);
    if (t.kind == Token::Punct && t.text == "~")
        return ~Primary(in);
    if (t.kind == Token::Punct && t.text == "+")
        return Primary(in);
    if (t.kind == Token::Name) {
        auto c = Constants().find(t.text);
        if (c != Constants().end())
            return c->second;
    }
    throw Failure(t.where + ": expected a number, found '" + t.text + "'");
}

static int64_t Mul(TokenCursor &in)
{
    int64_t v = Primary(in);
    while (in.IsPunct("*") || in.IsPunct("/")) {
        bool times = in.Take().text == "*";
        int64_t w = Primary(in);
        v = times ? v * w : (w ? v / w : 0);
    }
    return v;
}

static int64_t Add(TokenCursor &in)
{
    int64_t v = Mul(in);
    while (in.IsPunct("+") || in.IsPunct("-")) {
        bool plus = in.Take().text == "+";
        int64_t w = Mul(in);
        v = plus ? v + w : v - w;
    }
    return v;
}

static int64_t And(TokenCursor &in)
{
    int64_t v = Add(in);
    while (in.IsPunct("&")) {
        in.Skip();
        v &= Add(in);
    }
    return v;
}

static int64_t Or(TokenCursor &in)
{
    int64_t v = And(in);
    while (in.IsPunct("|")) {
        in.Skip();
        v |= And(in);
    }
    return v;
}

int64_t Number(TokenCursor &in)
{
    return Or(in);
}

int64_t Style(TokenCursor &in, int64_t defaults)
{
    int64_t set = 0, clear = 0;
    for (;;) {
        if (in.IsWord("NOT")) {
            in.Skip();
            clear |= Primary(in);
        } else {
            set |= And(in);
        }
        if (!in.IsPunct("|"))
            break;
        in.Skip();
    }
    return ((defaults | set) & ~clear) & 0xFFFFFFFF;
}

int64_t ConditionValue(const std::vector<Token> &tokens, const std::string &where)
{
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

} // namespace rcgen
