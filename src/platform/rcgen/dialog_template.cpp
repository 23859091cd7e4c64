#include "dialog_template.h"

#include <cstdint>

#include "integrity/crc.h"
#include "pack/compressor.h"
#include "platform/common/packed_dialogs.h"
#include "platform/linux/codepages.h"
#include "tokens.h"

namespace rcgen {

namespace {

void Put16(std::string &out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void Put32(std::string &out, uint64_t v)
{
    Put16(out, uint32_t(v & 0xFFFF));
    Put16(out, uint32_t((v >> 16) & 0xFFFF));
}

void Align(std::string &out)
{
    while (out.size() % 4)
        out += '\0';
}

// The .rc's texts are code page 1252, as the module's own are.
void PutText(std::string &out, const std::string &text)
{
    for (unsigned char c : text)
        Put16(out, Cp1252ToUnicode(c));
    Put16(out, 0);
}

// The predefined window classes go by their numbers, the others by their
// names in capitals, as the resource compiler writes them.
void PutClass(std::string &out, const std::string &name)
{
    static const char *const known[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    std::string upper;
    for (char c : name)
        upper += char(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (int i = 0; i < 6; i++)
        if (upper == known[i]) {
            Put16(out, 0xFFFF);
            Put16(out, 0x80 + i);
            return;
        }
    PutText(out, upper);
}

} // namespace

std::string TemplateBytes(const Dialog &d)
{
    std::string out;
    Put32(out, uint64_t(d.style));
    Put32(out, uint64_t(d.exStyle));
    Put16(out, uint32_t(d.items.size()));
    for (int64_t v : {d.x, d.y, d.cx, d.cy})
        Put16(out, uint32_t(v));
    Put16(out, 0); // no menu
    Put16(out, 0); // the dialog class
    PutText(out, d.hasCaption ? d.caption : "");
    if (d.style & 0x40) { // DS_SETFONT
        Put16(out, uint32_t(d.fontSize));
        PutText(out, d.face);
    }
    for (const Item &item : d.items) {
        Align(out);
        Put32(out, uint64_t(item.style));
        Put32(out, uint64_t(item.exStyle));
        for (int64_t v : {item.x, item.y, item.cx, item.cy})
            Put16(out, uint32_t(v));
        Put16(out, uint32_t(item.id));
        PutClass(out, item.className);
        PutText(out, item.text);
        Put16(out, 0); // no creation data
    }
    return out;
}

std::string DialogTemplates(const std::vector<Resource> &resources)
{
    std::string dialogs;
    for (const Resource &r : resources) {
        if (!r.isDialog)
            continue;
        if (r.dialog.extended)
            throw Failure("the dialog " + r.name + " is a DIALOGEX: the module's packed dialogs are DIALOG statements");
        dialogs += r.name.empty() ? "#" + std::to_string(r.nameId) : r.name;
        dialogs += '\0';
        Align(dialogs);
        std::string bytes = TemplateBytes(r.dialog);
        Put32(dialogs, bytes.size());
        dialogs += bytes;
        Align(dialogs);
    }
    return dialogs;
}

std::string TextTable(const std::vector<Resource> &resources)
{
    std::string texts;
    for (const Resource &r : resources)
        for (const auto &[id, text] : r.isStringTable ? r.strings : std::vector<std::pair<int64_t, std::string>>())
            if (text.find('\0') == std::string::npos) {
                Put16(texts, uint32_t(id));
                texts += text;
                texts += '\0';
            }
    return texts;
}

std::string PackedDialogs(const std::vector<Resource> &resources)
{
    std::string templates = DialogTemplates(resources);
    std::string dialogs;
    Put32(dialogs, templates.size());
    dialogs += templates + TextTable(resources);
    if (dialogs.size() > PACKED_DIALOGS_MOST)
        throw Failure("the dialog templates take more than " + std::to_string(PACKED_DIALOGS_MOST) + " bytes");
    InitCrcTable();
    const uint8_t *data = reinterpret_cast<const uint8_t *>(dialogs.data());
    uint32_t crc = ~UpdateCrc(0xFFFFFFFFu, data, uint32_t(dialogs.size()));
    std::vector<uint8_t> packed = qel::Compressor(5).Compress(data, dialogs.size(), false);
    std::string out;
    Put32(out, dialogs.size());
    Put32(out, crc);
    out.append(packed.begin(), packed.end());
    return out;
}

} // namespace rcgen
