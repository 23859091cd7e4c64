/*
 * Walks packed records from the front, holding each length against the bytes left before using it,
 * and returns pointers into the caller's buffer, which must outlive them.
 */
#include "platform/common/packed_dialogs.h"

#include <string.h>

#include "platform/common/ascii_case.h"

static uint32_t Aligned(uint32_t at)
{
    // Rounds up to a multiple of 4: 5 becomes 8, 8 stays 8.
    return (at + 3) & ~3u;
}

const uint8_t *FindPackedDialog(const uint8_t *dialogs, uint32_t size, const char *name, uint32_t *templateSize)
{
    uint32_t at = 0;
    while (at < size) {
        const char *entry = (const char *)dialogs + at;
        const char *end = (const char *)memchr(entry, 0, size - at);
        if (!end)
            return 0;
        at = Aligned((uint32_t)(end - (const char *)dialogs) + 1);
        // The padding may carry at past size; testing that first keeps size - at from wrapping.
        if (at > size || size - at < 4)
            return 0;
        uint32_t length;
        memcpy(&length, dialogs + at, 4);
        at += 4;
        if (length > size - at)
            return 0;
        if (CompareNoCase(entry, name) == 0) {
            *templateSize = length;
            return dialogs + at;
        }
        at = Aligned(at + length);
    }
    return 0;
}

const char *FindPackedText(const uint8_t *texts, uint32_t size, int number)
{
    uint32_t at = 0;
    while (at + 2 < size) {
        const char *text = (const char *)texts + at + 2;
        const char *end = (const char *)memchr(text, 0, size - at - 2);
        if (!end)
            return 0;
        // The number is stored low byte first: bytes 0x2C 0x01 give 300.
        if ((int)(texts[at] | texts[at + 1] << 8) == number)
            return text;
        at = (uint32_t)(end - (const char *)texts) + 1;
    }
    return 0;
}
