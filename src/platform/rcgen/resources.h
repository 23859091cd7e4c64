/*
 * What the parser makes of the .rc files and the writer turns into tables:
 * dialog templates with their controls, and data resources.
 */
#ifndef QEL_PLATFORM_RCGEN_RESOURCES_H
#define QEL_PLATFORM_RCGEN_RESOURCES_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rcgen {

struct Item {
    std::string className, text;
    int64_t id = 0, style = 0, exStyle = 0;
    int64_t x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog {
    int64_t style = 0x80880000, exStyle = 0; // WS_POPUP | WS_BORDER | WS_SYSMENU
    int64_t x = 0, y = 0, cx = 0, cy = 0;
    bool hasCaption = false, hasFont = false;
    bool extended = false; // DIALOGEX
    std::string caption, face;
    int64_t fontSize = 8, weight = 400, italic = 0;
    std::vector<Item> items;
};

struct Resource {
    std::string typeName, name; // empty when numeric
    int64_t typeId = 0, nameId = 0;
    std::string data;           // data resources
    std::string file;           // the file the resource was taken from, if any
    bool isDialog = false;
    Dialog dialog;
    bool isStringTable = false; // a STRINGTABLE: its texts by number
    std::vector<std::pair<int64_t, std::string>> strings;
};

} // namespace rcgen

#endif
