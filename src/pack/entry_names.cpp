#include "pack/entry_names.h"

#include <cstring>

#include "extract/paths.h"
#include "pack/archive_format.h"
#include "platform/linux/codepages.h"

namespace qel {

/* Characters that the installer refuses in a name (control characters
   and those Windows refuses), the C1 controls, which a terminal may take
   as commands, and the separators, which would change the name's
   meaning. */
static bool IsForbidden(uint32_t u)
{
    return (u < 0x80 && IsForbiddenNameCharacter(uint8_t(u))) || (u >= 0x80 && u < 0xA0) || u == '\\' || u == '/';
}

/* The code page 437 byte of u when the installer gets u back from it (it
   reads names of code page 437, older installers into code page 1252), or
   -1. */
static int SharedByte(uint32_t u)
{
    int oem = UnicodeToCp437(u);
    if (oem < 0 || UnicodeToCp1252(u) < 0)
        return -1;
    return oem;
}

/* Appends one component, or throws NameError. */
static void AppendComponent(std::string &out, const std::string &component, const std::string &whole)
{
    if (component.empty() || component == "." || component == "..")
        throw NameError("cannot store \"" + Shown(whole) + "\": empty, '.' or '..' component");
    const char *p = component.c_str();
    while (*p) {
        const char *start = p;
        uint32_t u = NextUtf8(&p);
        if (u == 0xFFFD && !IsUtf8(start, size_t(p - start)))
            throw NameError("cannot store \"" + Shown(whole) + "\": the name is not valid UTF-8");
        if (IsForbidden(u))
            throw NameError("cannot store \"" + Shown(whole) + "\": the character \"" +
                            Shown(std::string(start, size_t(p - start))) +
                            "\" is not allowed in file names of the installer's systems");
    }
    out += component;
}

std::string ArchiveName(const std::vector<std::string> &components)
{
    std::string whole;
    for (const std::string &c : components)
        whole += (whole.empty() ? "" : "/") + c;
    std::string name;
    for (const std::string &c : components) {
        if (!name.empty())
            name.push_back('\\');
        AppendComponent(name, c, whole);
    }
    if (name.empty())
        throw NameError("cannot store an empty name");
    if (HasUnsafeComponent(name.c_str()))
        throw NameError("cannot store \"" + Shown(whole) + "\": a device name of Windows (CON, NUL, AUX, PRN, COM1, LPT1, "
                        "...) or a name ending in a dot or a blank, which the installer refuses to write");
    if (NameCharacters(name) > MaxNameSize || name.size() > MaxNameBlockSize)
        throw NameError("cannot store \"" + Shown(whole) + "\": the name is longer than " + std::to_string(MaxNameSize) +
                        " characters");
    return name;
}

size_t NameCharacters(const std::string &name)
{
    size_t count = 0;
    for (unsigned char c : name)
        count += (c & 0xC0) != 0x80;
    return count;
}

std::string HeaderName(const std::string &name, bool *whole)
{
    std::string out;
    *whole = true;
    for (const char *p = name.c_str(); *p;) {
        int byte = SharedByte(NextUtf8(&p));
        if (byte < 0) {
            byte = '_';
            *whole = false;
        }
        out.push_back(char(byte));
    }
    return out;
}

/* Appends u in UTF-8. */
static void PutUtf8(std::string &out, uint32_t u)
{
    if (u < 0x80) {
        out.push_back(char(u));
    } else if (u < 0x800) {
        out.push_back(char(0xC0 | (u >> 6)));
        out.push_back(char(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out.push_back(char(0xE0 | (u >> 12)));
        out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(char(0x80 | (u & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (u >> 18)));
        out.push_back(char(0x80 | ((u >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(char(0x80 | (u & 0x3F)));
    }
}

/* Appends u, a control character as ^ and its letter (^[ an escape, ^J a
   new line, ^? a delete; M-^[ for the C1 control 0x9B). */
static void PutShown(std::string &out, uint32_t u)
{
    if (u >= 0x80 && u < 0xA0) {
        out += "M-";
        u -= 0x80;
    }
    if (u < 0x20 || u == 0x7F) {
        out.push_back('^');
        out.push_back(char(u ^ 0x40));
    } else {
        PutUtf8(out, u);
    }
}

std::string Shown(const std::string &text)
{
    std::string out;
    const char *p = text.c_str(), *end = p + text.size();
    while (p < end) {
        if (!*p) {
            out += "^@";
            p++;
            continue;
        }
        const char *start = p;
        uint32_t u = NextUtf8(&p);
        unsigned char byte = (unsigned char)*start;
        /* a byte that is not UTF-8 is kept as it came, but for the 8-bit
           controls */
        if (u == 0xFFFD && p - start == 1 && byte >= 0x80)
            byte < 0xA0 ? PutShown(out, byte) : out.push_back(char(byte));
        else
            PutShown(out, u);
    }
    return out;
}

} // namespace qel
