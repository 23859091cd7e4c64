/*
 * The module's own dialogs as script writers find them in docs/DIALOGS.md:
 * every dialog named there opens from resources/qelsfx.rc with its caption
 * and every control the page lists, and the fields that must hide or keep
 * their text do so.
 */
#include <gtest/gtest.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/linux/headless.h"
#include "run/run_state.h"

namespace {

struct Documented {
    std::string name;
    std::string caption; /* empty: the page gives none */
    std::vector<int> controls;
};

std::string ReadDoc()
{
    const char *source = getenv("QEL_SOURCE_DIR");
    std::string text;
    FILE *f = source ? fopen((std::string(source) + "/docs/DIALOGS.md").c_str(), "rb") : 0;
    if (!f)
        return text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, n);
    fclose(f);
    return text;
}

std::vector<int> Numbers(const std::string &text)
{
    std::vector<int> numbers;
    for (size_t i = 0; i < text.size();) {
        if (!isdigit((unsigned char)text[i])) {
            i++;
            continue;
        }
        size_t end = i;
        while (end < text.size() && isdigit((unsigned char)text[end]))
            end++;
        numbers.push_back(atoi(text.substr(i, end - i).c_str()));
        i = end;
    }
    return numbers;
}

/* The rows of the page's two dialog tables: the standard dialogs (name,
   caption, controls) and the message dialogs (name, when, buttons), whose
   texts are controls 100 and 101. */
std::vector<Documented> DocumentedDialogs(const std::string &doc)
{
    std::vector<Documented> dialogs;
    bool messages = false;
    size_t at = 0;
    while (at < doc.size()) {
        size_t end = doc.find('\n', at);
        if (end == std::string::npos)
            end = doc.size();
        std::string line = doc.substr(at, end - at);
        at = end + 1;
        if (line.rfind("## ", 0) == 0)
            messages = line == "## Message dialogs";
        if (line.rfind("| `", 0) != 0)
            continue;
        std::vector<std::string> cells;
        for (size_t p = 1, q; (q = line.find('|', p)) != std::string::npos; p = q + 1)
            cells.push_back(line.substr(p, q - p));
        if (cells.size() < 3)
            continue;
        Documented d;
        size_t open = cells[0].find('`');
        d.name = cells[0].substr(open + 1, cells[0].find('`', open + 1) - open - 1);
        if (messages) {
            /* texts 100 and 101, unless the row names its own (100 to 109) */
            d.controls = Numbers(cells[2]);
            std::vector<int> texts;
            for (int n : Numbers(cells[1]))
                if (n >= 100 && n <= 109)
                    texts.push_back(n);
            if (texts.empty())
                texts = {100, 101};
            d.controls.insert(d.controls.end(), texts.begin(), texts.end());
        } else {
            d.caption = cells[1].substr(1, cells[1].size() - 2);
            d.controls = Numbers(cells[2]);
        }
        dialogs.push_back(d);
    }
    return dialogs;
}

INT_PTR CALLBACK PlainProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

using Inspect = std::function<void(HWND)>;

/* Opens the template, lets inspect look at it while it waits, ends it. */
INT_PTR Open(const std::string &name, Inspect inspect)
{
    HeadlessReset();
    HeadlessSetHandler(
        [](HWND dialog, void *context) {
            (*static_cast<Inspect *>(context))(dialog);
            EndDialog(dialog, IDOK);
            return 1;
        },
        &inspect);
    INT_PTR result = DialogBoxParamA(appInstance, name.c_str(), 0, PlainProc, 0);
    HeadlessSetHandler(0, 0);
    return result;
}

LONG_PTR Style(HWND dialog, int id)
{
    return GetWindowLongPtrA(GetDlgItem(dialog, id), GWL_STYLE);
}

TEST(ModuleResources, EveryDocumentedDialogHasItsCaptionAndControls)
{
    std::vector<Documented> dialogs = DocumentedDialogs(ReadDoc());
    dialogs.push_back({"Password", "Password", {200, 201, IDOK, IDCANCEL}});
    ASSERT_GE(dialogs.size(), 5u + 10u + 1u) << "the page's tables were not found";
    for (const Documented &d : dialogs) {
        SCOPED_TRACE(d.name);
        std::string caption;
        std::vector<int> missing;
        EXPECT_EQ(Open(d.name,
                       [&](HWND dialog) {
                           char text[256] = "";
                           GetWindowTextA(dialog, text, sizeof text);
                           caption = text;
                           for (int id : d.controls)
                               if (!GetDlgItem(dialog, id))
                                   missing.push_back(id);
                       }),
                  IDOK);
        if (!d.caption.empty()) {
            EXPECT_EQ(caption, d.caption);
        }
        EXPECT_TRUE(missing.empty()) << "control " << (missing.empty() ? 0 : missing[0]) << " is missing";
    }
}

/* The password field hides what is typed; the licence text is read-only and
   of several lines; the destination field takes typing; the finish and
   licence boxes check themselves when clicked. */
TEST(ModuleResources, FieldsAndBoxesBehaveAsDocumented)
{
    struct Case {
        const char *dialog;
        int control;
        LONG_PTR set, clear;
        LONG_PTR type; /* BS_ type of a button, or -1 */
    };
    const Case cases[] = {
        {"Password", 200, ES_PASSWORD, ES_READONLY | ES_MULTILINE, -1},
        {"Licence", 101, ES_READONLY | ES_MULTILINE, ES_PASSWORD, -1},
        {"Licence", 102, 0, 0, BS_AUTOCHECKBOX},
        {"Destination", 101, 0, ES_READONLY | ES_PASSWORD | ES_MULTILINE, -1},
        {"Destination", 102, 0, 0, BS_AUTOCHECKBOX},
        {"Finish", 102, 0, 0, BS_AUTOCHECKBOX},
        {"Finish", 103, 0, 0, BS_AUTOCHECKBOX},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + std::to_string(c.control));
        LONG_PTR style = 0;
        Open(c.dialog, [&](HWND dialog) { style = Style(dialog, c.control); });
        EXPECT_EQ(style & c.set, c.set);
        EXPECT_EQ(style & c.clear, 0);
        if (c.type >= 0) {
            EXPECT_EQ(style & 0xF, c.type);
        }
    }
}

} // namespace
