/*
 * Turns one input's preprocessed tokens into Resource records appended to the caller's vector. A
 * single cursor moves forward through the tokens: a statement is read as name, then type, then the
 * body that the type calls for, so the order of the calls is the order of the source text. Numbers
 * and styles go to the shared expression functions, which move the same cursor. Input that fits no
 * rule throws a Failure naming the place, and the records pushed before it stay in the vector.
 */
#include "parser.h"

#include <map>
#include <set>

#include "expressions.h"
#include "files.h"

namespace rcgen {

namespace {

// One object reads one file once: after Parse the cursor stands at the end, so a second call would
// add nothing.
class Parser {
public:
    Parser(std::vector<Token> tokens, std::string file) : in_(std::move(tokens), std::move(file)) {}

    void Parse(std::vector<Resource> &out)
    {
        while (!in_.AtEnd()) {
            // LANGUAGE and STRINGTABLE have no name in front, so they must be tested before a
            // token is taken as a resource name. The two language numbers are read and dropped.
            if (in_.IsWord("LANGUAGE")) {
                in_.Skip();
                Number(in_);
                in_.Expect(",");
                Number(in_);
                continue;
            }
            if (in_.IsWord("STRINGTABLE")) {
                in_.Skip();
                // A whole table becomes one nameless record, told apart by isStringTable.
                Resource table;
                table.isStringTable = true;
                ParseStringTable(table);
                out.push_back(table);
                continue;
            }
            Resource r;
            const Token &name = in_.Take();
            // Macros are already replaced here: with #define IDD_MAIN 101, "IDD_MAIN DIALOG"
            // arrives as the number 101 and sets nameId, while an undefined word stays a name.
            if (name.kind == Token::Number)
                r.nameId = name.value;
            else if (name.kind == Token::Name || name.kind == Token::String)
                r.name = name.text;
            else
                throw Failure(name.where + ": expected a resource name, found '" + name.text + "'");
            const Token &type = in_.Take();
            if (type.kind == Token::Name && (type.text == "DIALOG" || type.text == "DIALOGEX")) {
                ParseDialog(r.dialog, type.text == "DIALOGEX");
                r.isDialog = true;
                r.typeId = 5;
            } else if (type.kind == Token::Name && (type.text == "MENU" || type.text == "MENUEX" ||
                                                    type.text == "ACCELERATORS" || type.text == "VERSIONINFO")) {
                // The name is already consumed, so the block must be skipped too; continue then
                // drops r without adding a record.
                SkipOptionsAndBlock();
                continue;
            } else {
                // Type ids are the Windows ones; 14 and 12 are the group types for icons and
                // cursors. The known keywords must come before the last name test, which would
                // store them as a user type's name.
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
                if (in_.Peek().kind == Token::String) {
                    std::string path = Locate(in_.Take().text, in_.File());
                    r.file = path;
                    // Icons, cursors and bitmaps keep only their path; for other types the file's
                    // bytes become the data.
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
    // Drops any number of these words, in any order. Left in place, a PRELOAD after RCDATA would
    // reach InlineData and fail there, as it is neither a file name nor BEGIN.
    void SkipMemoryOptions()
    {
        static const std::set<std::string> options = {"PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED",
                                                      "DISCARDABLE", "PURE", "IMPURE"};
        while (in_.Peek().kind == Token::Name && options.count(in_.Peek().text))
            in_.Skip();
    }

    // STRINGTABLE [options] BEGIN number[,] "text" ["more text"...] ... END
    void ParseStringTable(Resource &table)
    {
        // Whatever stands between STRINGTABLE and BEGIN is ignored unread.
        while (!in_.AtEnd() && !in_.IsBegin())
            in_.Skip();
        in_.Skip();
        while (!in_.AtEnd() && !in_.IsEnd()) {
            int64_t id = Number(in_);
            in_.Comma();
            std::string text;
            // At least one string must follow the number; the loop below would otherwise record an
            // empty text.
            if (in_.Peek().kind != Token::String)
                throw Failure(in_.Peek().where + ": expected the text of string " + std::to_string(id));
            // Adjacent strings join without a separator: 7, "ab" "cd" is stored as 7 with "abcd".
            while (in_.Peek().kind == Token::String)
                text += in_.Take().text;
            table.strings.emplace_back(id, text);
        }
        // The loop stops at END or when the tokens run out; only this test tells the two apart
        // before END is skipped.
        if (in_.AtEnd())
            throw Failure(in_.File() + ": a STRINGTABLE without its END");
        in_.Skip();
    }

    // Counts nested blocks, so that a menu's inner END does not stop the skip. A popup inside a
    // menu takes depth through 1, 2, 1, 0, and the cursor ends after the outer END.
    void SkipOptionsAndBlock()
    {
        while (!in_.AtEnd() && !in_.IsBegin())
            in_.Skip();
        int depth = 0;
        // The test comes last because depth is still 0 until the first BEGIN has been counted.
        do {
            if (in_.IsBegin())
                depth++;
            else if (in_.IsEnd())
                depth--;
            in_.Skip();
        } while (!in_.AtEnd() && depth > 0);
    }

    // Joins the values of a BEGIN block into bytes. Strings go in as they are, with no terminator
    // added; numbers go in low byte first, so 258 gives 02 01 and 258L gives 02 01 00 00.
    std::string InlineData()
    {
        if (!in_.IsBegin())
            throw Failure(in_.Peek().where + ": expected a file name or BEGIN");
        in_.Skip();
        std::string data;
        while (!in_.IsEnd()) {
            if (in_.Peek().kind == Token::String) {
                data += in_.Take().text;
            } else {
                // Must be read before Number moves the cursor on. Only the first token of an
                // expression sets the width: 1+2L takes two bytes.
                bool isLong = in_.Peek().isLong;
                int64_t v = Number(in_);
                for (int i = 0; i < (isLong ? 4 : 2); i++)
                    data += (char)((v >> (8 * i)) & 0xFF);
            }
            in_.Comma();
        }
        in_.Skip();
        return data;
    }

    // Reads the rectangle, then the statements up to BEGIN in whatever order they come, then
    // controls up to END. A repeated statement replaces the earlier value.
    void ParseDialog(Dialog &d, bool extended)
    {
        d.extended = extended;
        SkipMemoryOptions();
        d.x = Number(in_);
        in_.Expect(",");
        d.y = Number(in_);
        in_.Expect(",");
        d.cx = Number(in_);
        in_.Expect(",");
        d.cy = Number(in_);
        // The help id, which only DIALOGEX has, is read to keep the cursor in step and then
        // dropped.
        if (extended && in_.Comma())
            Number(in_);
        bool styled = false;
        while (!in_.IsBegin()) {
            const Token &word = in_.Take();
            if (word.text == "STYLE") {
                // With a default of 0, a STYLE statement replaces the style the Dialog started
                // with instead of adding to it.
                d.style = Style(in_, 0);
                styled = true;
            } else if (word.text == "EXSTYLE") {
                d.exStyle = Style(in_, 0);
            } else if (word.text == "CAPTION") {
                d.caption = StringArg();
                d.hasCaption = true;
            } else if (word.text == "FONT") {
                d.hasFont = true;
                d.fontSize = Number(in_);
                in_.Expect(",");
                d.face = StringArg();
                // Weight, italic and character set are optional and known by position alone; the
                // character set is dropped.
                if (in_.Comma())
                    d.weight = Number(in_);
                if (in_.Comma())
                    d.italic = Number(in_);
                if (in_.Comma())
                    Number(in_);
            } else if (word.text == "LANGUAGE") {
                Number(in_);
                in_.Expect(",");
                Number(in_);
            } else if (word.text == "CHARACTERISTICS" || word.text == "VERSION") {
                Number(in_);
            } else if (word.text == "CLASS" || word.text == "MENU") {
                in_.Take();
            } else {
                throw Failure(word.where + ": unknown dialog statement '" + word.text + "'");
            }
        }
        (void)styled;
        // Done after the loop, since a STYLE that follows CAPTION or FONT would overwrite these
        // bits. STYLE 0x80000000 with both present ends as 0x80C00040.
        if (d.hasCaption)
            d.style |= 0x00C00000; // WS_CAPTION
        if (d.hasFont)
            d.style |= 0x40;       // DS_SETFONT
        in_.Skip();
        while (!in_.IsEnd())
            d.items.push_back(Control(extended));
        in_.Skip();
    }

    // Takes a string only; unlike TextArg, a number or a bare word throws.
    std::string StringArg()
    {
        const Token &t = in_.Take();
        if (t.kind != Token::String)
            throw Failure(t.where + ": expected a string");
        return t.text;
    }

    // Text of a control: a string, or a number (an icon's resource id).
    std::string TextArg()
    {
        if (in_.Peek().kind == Token::String)
            return in_.Take().text;
        // A bare word that is no known constant is taken as the text itself, such as an icon's
        // name. Constants fall through to Number, and an id of 101 becomes "#101".
        if (in_.Peek().kind == Token::Name && !Constants().count(in_.Peek().text))
            return in_.Take().text;
        return "#" + std::to_string(Number(in_));
    }

    // With sizeOptional, a rectangle may end after y, leaving cx and cy as Item set them. Once a
    // comma follows y, both sizes are required.
    void Rectangle(Item &item, bool sizeOptional)
    {
        item.x = Number(in_);
        in_.Expect(",");
        item.y = Number(in_);
        if (sizeOptional && !in_.IsPunct(","))
            return;
        in_.Expect(",");
        item.cx = Number(in_);
        in_.Expect(",");
        item.cy = Number(in_);
    }

    // A style given to a text control takes the place of its default
    // group, as the Windows resource compiler reads it, so that both
    // platforms build one dialog from one statement.
    void Tail(Item &item, int64_t defaults, bool extended)
    {
        static const int64_t group = 0x00020000;
        item.style = defaults;
        // LTEXT defaults to 0x50020000; with a given style of 0x80 it becomes 0x50000080, and
        // without one it keeps the group bit. The fields go by position, so an extended style can
        // only follow a style.
        if (in_.Comma())
            item.style = Style(in_, item.className == "STATIC" ? defaults & ~group : defaults);
        if (in_.Comma())
            item.exStyle = Style(in_, 0);
        if (extended && in_.Comma())
            Number(in_);
    }

    // Reads one control statement. The keyword decides the window class, the default style and the
    // order of the fields.
    Item Control(bool extended)
    {
        static const int64_t child = 0x50000000; // WS_CHILD | WS_VISIBLE
        static const int64_t tab = 0x00010000, group = 0x00020000, border = 0x00800000;
        // These begin with their text. The low digit is the class's own kind of control, such as 9
        // for an automatic radio button.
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
        // These have no text field and begin with the id.
        static const std::map<std::string, std::pair<const char *, int64_t>> plainControls = {
            {"EDITTEXT", {"EDIT", child | tab | border}},
            {"LISTBOX", {"LISTBOX", child | tab | border | 0x1}},
            {"COMBOBOX", {"COMBOBOX", child | tab}},
            {"SCROLLBAR", {"SCROLLBAR", child}},
        };
        const Token &word = in_.Take();
        Item item;
        auto text = textControls.find(word.text);
        auto plain = plainControls.find(word.text);
        if (text != textControls.end()) {
            item.className = text->second.first;
            item.text = TextArg();
            in_.Expect(",");
            item.id = Number(in_);
            in_.Expect(",");
            Rectangle(item, false);
            Tail(item, text->second.second, extended);
        } else if (plain != plainControls.end()) {
            item.className = plain->second.first;
            item.id = Number(in_);
            in_.Expect(",");
            Rectangle(item, false);
            Tail(item, plain->second.second, extended);
        } else if (word.text == "ICON") {
            item.className = "STATIC";
            item.text = TextArg();
            in_.Expect(",");
            item.id = Number(in_);
            in_.Expect(",");
            // The only statement whose size may be left out.
            Rectangle(item, true);
            Tail(item, child | 3, extended);
        } else if (word.text == "CONTROL") {
            item.text = TextArg();
            in_.Expect(",");
            item.id = Number(in_);
            in_.Expect(",");
            const Token &cls = in_.Take();
            // the class names of the common controls' header, by their macros
            item.className = cls.kind == Token::Name && (cls.text == "PROGRESS_CLASS" || cls.text == "PROGRESS_CLASSA")
                                 ? "msctls_progress32"
                                 : cls.text;
            in_.Expect(",");
            // Here the style is required and stands before the rectangle, so Tail cannot read it.
            // Visible child is still the default, and NOT WS_VISIBLE leaves 0x40000000.
            item.style = Style(in_, child);
            in_.Expect(",");
            Rectangle(item, false);
            if (in_.Comma())
                item.exStyle = Style(in_, 0);
            if (extended && in_.Comma())
                Number(in_);
        } else {
            throw Failure(word.where + ": unknown control statement '" + word.text + "'");
        }
        return item;
    }

    // The only state the methods share: each token taken moves it for all of them.
    TokenCursor in_;
};

} // namespace

void Parse(std::vector<Token> tokens, const std::string &file, std::vector<Resource> &out)
{
    Parser(std::move(tokens), file).Parse(out);
}

} // namespace rcgen
