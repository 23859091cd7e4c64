#include "pack/entry_names.h"

#include <cstring>

#include "extract/paths.h"
#include "pack/archive_format.h"
#include "platform/linux/codepages.h"

namespace qel {

/* Characters that the installer's file system refuses in a name, and the
   separators and drive colon, which would change the name's meaning. */
static bool IsForbidden(uint32_t u)
{
    return u < 0x20 || (u >= 0x7F && u < 0xA0) || (u < 0x80 && std::strchr("\\/:*?\"<>|", int(u)));
}

/* The code page 437 byte of u, or -1 when the installer would not get u
   back: it converts names from 437 to the ANSI page 1252 on extraction. */
static int StorableByte(uint32_t u)
{
    int oem = UnicodeToCp437(u);
    if (oem < 0 || UnicodeToCp1252(u) < 0)
        return -1;
    return oem;
}

/* Appends one component in code page 437, or throws NameError. */
static void AppendComponent(std::string &out, const std::string &component, const std::string &whole)
{
    if (component.empty() || component == "." || component == "..")
        throw NameError("cannot store \"" + whole + "\": empty, '.' or '..' component");
    const char *p = component.c_str();
    while (*p) {
        const char *start = p;
        uint32_t u = NextUtf8(&p);
        int oem = (u == 0xFFFD || IsForbidden(u)) ? -1 : StorableByte(u);
        if (u == 0xFFFD)
            throw NameError("cannot store \"" + whole + "\": the name is not valid UTF-8");
        if (oem < 0)
            throw NameError("cannot store \"" + whole + "\": the character \"" +
                            std::string(start, size_t(p - start)) +
                            "\" has no form in archive names");
        out.push_back(char(oem));
    }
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
        throw NameError("cannot store \"" + whole + "\": a device name of Windows (CON, NUL, AUX, PRN, COM1, LPT1, "
                        "...) or a name ending in a dot or a blank, which the installer refuses to write");
    if (name.size() > MaxNameSize)
        throw NameError("cannot store \"" + whole + "\": the name is longer than " +
                        std::to_string(MaxNameSize) + " characters");
    return name;
}

std::string ShowName(const std::string &oemName)
{
    std::string out;
    for (unsigned char c : oemName) {
        uint32_t u = Cp437ToUnicode(c);
        if (u < 0x80) {
            out.push_back(char(u));
        } else if (u < 0x800) {
            out.push_back(char(0xC0 | (u >> 6)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

} // namespace qel
