#include "dialog_templates.h"

#include <cstdlib>
#include <cstring>

#include "file_view.h"
#include "integrity/crc.h"
#include "platform/common/packed_dialogs.h"
#include "unpack/decoder_state.h"
#include "unpack/packed_stream.h"

namespace qel {

namespace {

enum : uint32_t { DS_SETFONT_BIT = 0x40 };

/* Reads a dialog template's items for their identifiers. */
class TemplateReader {
public:
    TemplateReader(const std::string &data, const std::string &damage)
        : bytes(data.begin(), data.end()), view(bytes, damage)
    {
    }

    std::vector<int> Controls()
    {
        bool extended = view.U16(0) == 1 && view.U16(2) == 0xFFFF;
        uint32_t style = extended ? view.U32(12) : view.U32(0);
        uint32_t count = extended ? view.U16(16) : view.U16(8);
        at = extended ? 26 : 18;
        SkipNameOrNumber(); /* menu */
        SkipNameOrNumber(); /* class */
        SkipText();         /* caption */
        if (style & DS_SETFONT_BIT) {
            at += extended ? 6 : 2; /* size (weight, italic, character set) */
            SkipText();
        }
        std::vector<int> ids;
        for (uint32_t i = 0; i < count; i++) {
            at = (at + 3) & ~uint64_t(3);
            uint32_t id = extended ? view.U32(at + 20) : view.U16(at + 16);
            at += extended ? 24 : 18;
            SkipNameOrNumber(); /* class */
            SkipNameOrNumber(); /* text */
            at += 2 + view.U16(at); /* creation data */
            if ((id & 0xFFFF) != 0xFFFF)
                ids.push_back(int(id & 0xFFFF));
        }
        return ids;
    }

private:
    void SkipText()
    {
        while (view.U16(at) != 0)
            at += 2;
        at += 2;
    }
    void SkipNameOrNumber()
    {
        uint32_t first = view.U16(at);
        if (first == 0xFFFF)
            at += 4;
        else
            SkipText();
    }

    std::vector<uint8_t> bytes;
    FileView view;
    uint64_t at = 0;
};

/* The decoder's buffers for one unpacking, and the run's back after it. */
class OwnBuffers {
public:
    OwnBuffers() : window(UnpackWindow), input(decoder.inputBuffer), used(decoder.windowUsed)
    {
        UnpackWindow = static_cast<uint8_t *>(std::malloc(WINDOW_SIZE));
        decoder.inputBuffer = static_cast<uint8_t *>(std::calloc(1, INPUT_BUFFER_SIZE));
        decoder.windowUsed = WINDOW_SIZE;
        if (!UnpackWindow || !decoder.inputBuffer) {
            Release();
            throw std::bad_alloc();
        }
    }
    ~OwnBuffers() { Release(); }
    OwnBuffers(const OwnBuffers &) = delete;
    OwnBuffers &operator=(const OwnBuffers &) = delete;

private:
    void Release()
    {
        std::free(UnpackWindow);
        std::free(decoder.inputBuffer);
        UnpackWindow = window;
        decoder.inputBuffer = input;
        decoder.windowUsed = used;
    }
    uint8_t *window;
    uint8_t *input;
    uint32_t used;
};

} // namespace

std::vector<int> TemplateControls(const std::string &bytes, const std::string &damage)
{
    return TemplateReader(bytes, damage).Controls();
}

std::vector<DialogTemplate> PackedDialogTemplates(const std::string &resource, const std::string &damage)
{
    std::vector<uint8_t> header(resource.begin(), resource.begin() + long(std::min<size_t>(resource.size(), 8)));
    FileView view(header, damage);
    uint32_t size = view.U32(0), crc = view.U32(4);
    if (size > PACKED_DIALOGS_MOST)
        throw ModuleError(damage);
    std::vector<uint8_t> unpacked;
    {
        InitCrcTable();
        OwnBuffers buffers;
        const uint8_t *bytes = UnpackMemory(reinterpret_cast<const uint8_t *>(resource.data()) + 8,
                                            uint32_t(resource.size() - 8), size, crc);
        if (!bytes)
            throw ModuleError(damage);
        unpacked.assign(bytes, bytes + size);
    }
    std::vector<DialogTemplate> dialogs;
    FileView templates(unpacked, damage);
    uint64_t templatesSize = templates.U32(0);
    templates.Need(4, templatesSize);
    auto aligned = [](uint64_t at) { return (at + 3) & ~uint64_t(3); };
    /* offsets from the templates' start, 4 bytes in */
    for (uint64_t at = 0; at < templatesSize;) {
        std::string name;
        while (templates.U8(4 + at) != 0)
            name += char(templates.U8(4 + at++));
        at = aligned(at + 1);
        uint32_t length = templates.U32(4 + at);
        dialogs.push_back({name, TemplateControls(templates.Bytes(4 + at + 4, length), damage)});
        at = aligned(at + 4 + length);
    }
    return dialogs;
}

} // namespace qel
