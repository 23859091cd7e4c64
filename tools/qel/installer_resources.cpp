/*
 * Gives a Windows module held in memory a new execution level and new version information before
 * it becomes an installer. ApplyInstallerResources drives the work: ChooseTexts settles the texts,
 * DefaultLevel picks a level from the script when no option named one, and ManifestWithLevel and
 * VersionInformation build the two resources that replace the module's own. The option table has
 * to be parsed first, since it fills the InstallerResourceOptions read here. The helpers report
 * bad input as std::runtime_error, which ApplyInstallerResources passes on as SourceError.
 */
#include "installer_resources.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "pe_image.h"
#include "source_tree.h"
#include "tool.h"
#include "windows_image.h"

namespace qel {

namespace {

// Windows fixes these numbers: 16 and 24 are its resource types for version information and
// manifests, and it looks for a program's own manifest under the name 1.
enum : uint16_t { TYPE_VERSION = 16, TYPE_MANIFEST = 24, VERSION_NAME = 1, MANIFEST_NAME = 1 };

// The spelling is that of the manifest schema, and CheckedLevel compares it exactly, so
// "asinvoker" is refused.
const char *const levels[] = {"asInvoker", "highestAvailable", "requireAdministrator"};

// Returns the level unchanged or throws. ManifestWithLevel puts the level between quotes without
// escaping it, so an option's text has to pass here first.
std::string CheckedLevel(const std::string &level)
{
    for (const char *known : levels)
        if (level == known)
            return level;
    throw std::runtime_error("unknown elevation \"" + level +
                             "\": give asInvoker, highestAvailable or requireAdministrator");
}


/* UTF-8 text as the UTF-16 of a resource; throws on malformed text. */
std::u16string Utf16(const std::string &text, const char *what)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = (unsigned char)text[i];
        // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot
        // begin a character. For E2 82 AC extra is 2 and code starts as 2, then becomes 0x82 and
        // finally 0x20AC, the euro sign.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        uint32_t code = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        // Checked before the loop below reads ahead, so a character cut off at the end of the text
        // throws instead of being read past.
        if (extra < 0 || i + size_t(extra) >= text.size())
            throw std::runtime_error(std::string("the ") + what + " is not UTF-8 text");
        for (int k = 1; k <= extra; k++) {
            unsigned char d = (unsigned char)text[i + size_t(k)];
            if ((d & 0xC0) != 0x80)
                throw std::runtime_error(std::string("the ") + what + " is not UTF-8 text");
            code = code << 6 | (d & 0x3F);
        }
        // Control characters, tab and NUL among them, are refused, as are surrogate codes and
        // values beyond Unicode's last. A NUL would end the string early for a reader of the
        // resource.
        if (code < 0x20 || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
            throw std::runtime_error(std::string("the ") + what + " holds a character a version text cannot");
        i += size_t(extra) + 1;
        // UTF-16 needs two units here. U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give
        // D83D and its lower ten, 0x200, give DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(char16_t(0xD800 | code >> 10));
            out.push_back(char16_t(0xDC00 | (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

/* The version texts, each with its key in the string table. */
struct VersionTexts {
    std::string product, version, company, description, copyright, fileName;
    // Most significant first; numbers the text does not give stay 0, so 2.1.3 becomes 2, 1, 3, 0.
    uint16_t numbers[4] = {0, 0, 0, 0};
};

/* Up to four numbers separated by dots at the start of the version text. */
void ParseVersionNumbers(VersionTexts &texts)
{
    const std::string &v = texts.version;
    size_t i = 0;
    for (int n = 0; n < 4; n++) {
        size_t start = i;
        uint32_t value = 0;
        // Stops one digit after the value passes 65535. It is then at most 655359, so a long row
        // of digits cannot overflow the 32 bits and slip through as a small number.
        while (i < v.size() && v[i] >= '0' && v[i] <= '9' && value <= 65535)
            value = value * 10 + uint32_t(v[i++] - '0');
        // A number must follow each dot taken, so "2." and "2.x" throw, as does a text that begins
        // with a letter.
        if (i == start || value > 65535)
            throw std::runtime_error("the product version \"" + v +
                                     "\" must begin with up to four numbers of at most 65535, such as 2.1.3");
        texts.numbers[n] = uint16_t(value);
        // Text after the numbers is allowed: "2.1 beta" gives 2, 1, 0, 0. After a fourth number i
        // stays on the character behind it, where the check for a fifth looks.
        if (i == v.size() || v[i] != '.' || n == 3)
            break;
        i++;
    }
    /* a fifth number would be dropped from the binary version without a word */
    if (i + 1 < v.size() && v[i] == '.' && v[i + 1] >= '0' && v[i + 1] <= '9')
        throw std::runtime_error("the product version \"" + v + "\" has more than four numbers; Windows keeps four, "
                                 "such as 2.1.3.4");
}

/* Key=Value lines of a --version-info file. */
void ReadVersionFile(const std::string &path, VersionTexts &texts)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the version information \"" + path + "\"");
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        // The file is opened as binary, so the carriage return of a Windows line end is still
        // there and would become part of the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // The first equals sign divides the line, so a value may hold more of them. A # counts as
        // a comment only at the start of a line; behind a value it belongs to the value.
        size_t equals = line.find('=');
        auto trim = [](std::string s) {
            size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
            return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        };
        std::string where = path + " line " + std::to_string(number);
        if (equals == std::string::npos)
            throw std::runtime_error(where + ": not a Key=Value line");
        std::string key = trim(line.substr(0, equals)), value = trim(line.substr(equals + 1));
        // Keys are compared exactly, case included. A key given twice keeps its last value, and an
        // empty value leaves the text to the option or default that ChooseTexts applies later.
        if (key == "ProductName")
            texts.product = value;
        else if (key == "ProductVersion")
            texts.version = value;
        else if (key == "CompanyName")
            texts.company = value;
        else if (key == "FileDescription")
            texts.description = value;
        else if (key == "LegalCopyright")
            texts.copyright = value;
        else
            throw std::runtime_error(where + ": unknown key \"" + key +
                                     "\" (ProductName, ProductVersion, CompanyName, FileDescription, "
                                     "LegalCopyright)");
    }
}

/* The installer's file name, and that name without its extension. */
std::string BaseName(const std::string &path, bool withExtension)
{
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A leading dot does not begin an extension, so ".setup" stays whole, while "out/demo-1.2.exe"
    // gives "demo-1.2".
    size_t dot = name.find_last_of('.');
    return withExtension || dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The order sets the precedence: the version file first, then options over it, then defaults for
// what is still empty. An option given as an empty text does not override the file.
VersionTexts ChooseTexts(const InstallerResourceOptions &options, const std::string &installer)
{
    VersionTexts texts;
    if (!options.versionFile.empty())
        ReadVersionFile(options.versionFile, texts);
    for (auto [given, text] : {std::pair{&options.productName, &texts.product},
                               std::pair{&options.productVersion, &texts.version},
                               std::pair{&options.company, &texts.company}})
        if (!given->empty())
            *text = *given;
    texts.fileName = BaseName(installer, true);
    if (texts.product.empty())
        texts.product = BaseName(installer, false);
    if (texts.version.empty())
        texts.version = "1.0";
    /* what Explorer shows for the file: "Qel Demo Setup", never "setup setup" */
    if (texts.description.empty()) {
        // The lower-case copy serves the comparison alone. "Demo SETUP" is used as it stands, and
        // "Demo" becomes "Demo Setup".
        std::string lower = texts.product;
        for (char &c : lower)
            c = char(std::tolower((unsigned char)c));
        bool saysSetup = lower.size() >= 5 && lower.compare(lower.size() - 5, 5, "setup") == 0;
        texts.description = saysSetup ? texts.product : texts.product + " Setup";
    }
    // Comes last so that the numbers are taken from the version finally chosen, whether from an
    // option, the file or the default.
    ParseVersionNumbers(texts);
    return texts;
}

/* One node of the version information: a key, a value, children, each
   begun on a 32-bit boundary, with its length in front. */
class VersionWriter {
public:
    // Pad aligns by the size of this buffer, so the root node must begin at offset 0 for its
    // children to lie on 32-bit boundaries.
    Bytes bytes;

    /* Opens a node; returns where it begins, for Close. */
    size_t Open(const std::u16string &key, uint16_t valueLength, bool text)
    {
        Pad();
        size_t start = bytes.size();
        // A placeholder for the node's length, which is known only once the children are written;
        // Close fills it in.
        Word(0);
        // Text values are counted in UTF-16 units, binary ones in bytes. That is why String passes
        // the length plus one for the final zero, and the fixed block passes 52.
        Word(valueLength);
        Word(text ? 1 : 0);
        for (char16_t c : key)
            Word(c);
        Word(0);
        // The value must be aligned too. With the key "CompanyName" the three words, eleven
        // characters and the zero take 30 bytes, so two more follow.
        Pad();
        return start;
    }

    // Call it once the node's value and children are complete, inner nodes before outer ones.
    // Padding in front of a following sibling is added by that sibling's Open, so it does not
    // count in this length.
    void Close(size_t start)
    {
        size_t length = bytes.size() - start;
        bytes[start] = uint8_t(length);
        bytes[start + 1] = uint8_t(length >> 8);
    }

    void String(const std::u16string &key, const std::u16string &value)
    {
        size_t start = Open(key, uint16_t(value.size() + 1), true);
        for (char16_t c : value)
            Word(c);
        Word(0);
        Close(start);
    }

    void Word(uint16_t w)
    {
        bytes.push_back(uint8_t(w));
        bytes.push_back(uint8_t(w >> 8));
    }

    void Long(uint32_t l)
    {
        Word(uint16_t(l));
        Word(uint16_t(l >> 16));
    }

    void Pad()
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
    }
};

// The values that the fixed block and the translation entry of a Windows version resource
// prescribe. FIXED_SIZE has to match the array in VersionInformation: 13 values of four bytes are
// 52.
enum : uint32_t {
    FIXED_SIGNATURE = 0xFEEF04BD,
    FIXED_STRUCTURE_VERSION = 0x00010000,
    FIXED_SIZE = 52,
    FLAGS_MASK = 0x3F,
    OS_NT_WINDOWS32 = 0x00040004,
    TYPE_APPLICATION = 1,
    LANGUAGE_US_ENGLISH = 0x0409,
    CODE_PAGE_UNICODE = 1200,
};

Bytes VersionInformation(const VersionTexts &texts)
{
    VersionWriter w;
    size_t root = w.Open(u"VS_VERSION_INFO", FIXED_SIZE, false);
    // Two numbers share each value: 2.1.3 gives high 0x00020001 and low 0x00030000. The same pair
    // serves as file version and product version.
    uint32_t high = uint32_t(texts.numbers[0]) << 16 | texts.numbers[1];
    uint32_t low = uint32_t(texts.numbers[2]) << 16 | texts.numbers[3];
    const uint32_t fixed[] = {FIXED_SIGNATURE, FIXED_STRUCTURE_VERSION, high, low, high, low, FLAGS_MASK, 0,
                              OS_NT_WINDOWS32, TYPE_APPLICATION, 0, 0, 0};
    for (uint32_t l : fixed)
        w.Long(l);
    size_t strings = w.Open(u"StringFileInfo", 0, true);
    // The key is the language and code page in hexadecimal, 0409 and 04B0 (1200). It must agree
    // with the two words under Translation, by which readers find this table.
    size_t table = w.Open(u"040904B0", 0, true);
    const std::pair<const char16_t *, const std::string *> rows[] = {
        {u"CompanyName", &texts.company},       {u"FileDescription", &texts.description},
        {u"FileVersion", &texts.version},       {u"LegalCopyright", &texts.copyright},
        {u"OriginalFilename", &texts.fileName}, {u"ProductName", &texts.product},
        {u"ProductVersion", &texts.version},
    };
    for (const auto &[key, text] : rows)
        if (!text->empty())
            w.String(key, Utf16(*text, "version information"));
    w.Close(table);
    w.Close(strings);
    size_t variables = w.Open(u"VarFileInfo", 0, true);
    size_t translation = w.Open(u"Translation", 4, false);
    w.Word(LANGUAGE_US_ENGLISH);
    w.Word(CODE_PAGE_UNICODE);
    w.Close(translation);
    w.Close(variables);
    w.Close(root);
    // A node's length field has 16 bits, so Close would have cut off a larger length. Checking the
    // whole covers each node inside it.
    if (w.bytes.size() > 0xFFFF)
        throw std::runtime_error("the version information is too long");
    return w.bytes;
}

/* The module's manifest with its requestedExecutionLevel set to level. */
Bytes ManifestWithLevel(const Bytes &manifest, const std::string &level)
{
    std::string text(manifest.begin(), manifest.end());
    // A plain text search, not an XML parse: the attribute must be written with double quotes and
    // no spaces around the equals sign. Once a search fails, npos is carried through to the check
    // of end.
    size_t element = text.find("<requestedExecutionLevel");
    size_t attribute = element == std::string::npos ? element : text.find("level=\"", element);
    size_t end = attribute == std::string::npos ? attribute : text.find('"', attribute + 7);
    if (end == std::string::npos)
        throw std::runtime_error("the module's manifest names no execution level");
    // The 7 is the length of level=" so just the text between the quotes changes, and the rest of
    // the manifest stays byte for byte.
    text.replace(attribute + 7, end - attribute - 7, level);
    return Bytes(text.begin(), text.end());
}

/* A script that installs below the program-files folder needs the rights
   to write there. */
std::string DefaultLevel(const Bytes &script)
{
    std::string text(script.begin(), script.end());
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    // The name %ProgramFiles% is found in any case through the upper-case copy, but %%P is sought
    // in the script as written, so %%p does not count. A mention anywhere in the script is enough.
    bool programFiles = std::string(script.begin(), script.end()).find("%%P") != std::string::npos ||
                        text.find("%PROGRAMFILES%") != std::string::npos;
    return programFiles ? "requireAdministrator" : "asInvoker";
}

} // namespace

std::vector<Option> InstallerResourceOptionTable(InstallerResourceOptions &o)
{
    // The setters keep references to o and its fields, so o must outlive the table and stay where
    // it is until parsing is done.
    auto text = [&o](std::string &field) {
        return [&o, &field](const std::string &v) {
            field = v;
            o.given = true;
        };
    };
    return {
        {"elevation", 0, "a LEVEL",
         [&o](const std::string &v) {
             // Checked while the options are parsed, so a wrong level is reported as a usage error
             // before any module is changed.
             try {
                 o.elevation = CheckedLevel(v);
             } catch (const std::runtime_error &e) {
                 throw UsageError(e.what());
             }
             o.given = true;
         }},
        {"version-info", 0, "a FILE", text(o.versionFile)},
        {"product-name", 0, "a TEXT", text(o.productName)},
        {"product-version", 0, "a VERSION", text(o.productVersion)},
        {"company", 0, "a TEXT", text(o.company)},
    };
}

// The module is changed in place, the manifest first. A text refused while the version information
// is built therefore throws after the manifest was replaced, and the caller must not use the
// module after an exception.
void ApplyInstallerResources(Bytes &module, const InstallerResourceOptions &options, const std::string &installer,
                             const Bytes &script)
{
    if (!IsWindowsImage(module)) {
        if (options.given)
            Complain("note: the elevation and the version information are resources of Windows programs; the "
                     "Linux module has none and is joined as it is");
        return;
    }
    try {
        VersionTexts texts = ChooseTexts(options, installer);
        std::string level = options.elevation.empty() ? DefaultLevel(script) : options.elevation;
        /* a module of an earlier build has neither: it is joined as it is */
        if (!HasResource(module, TYPE_MANIFEST, MANIFEST_NAME) || !HasResource(module, TYPE_VERSION, VERSION_NAME)) {
            Complain("note: the module has no manifest or no version information to rewrite; it is joined as it is");
            return;
        }
        ReplaceResource(module, TYPE_MANIFEST, MANIFEST_NAME,
                        ManifestWithLevel(ReadResource(module, TYPE_MANIFEST, MANIFEST_NAME), level));
        ReplaceResource(module, TYPE_VERSION, VERSION_NAME, VersionInformation(texts));
    } catch (const ImageError &e) {
        throw SourceError(std::string("cannot give the installer its resources: ") + e.what());
    } catch (const std::runtime_error &e) {
        throw SourceError(e.what());
    }
    // The new resources can make the image larger than the module that was read, so the limit has
    // to be checked on the result.
    if (module.size() > size_t(MaxModuleSize))
        throw SourceError("the module with the installer's resources has " + std::to_string(module.size()) +
                          " bytes; an installer module must have at most " + std::to_string(MaxModuleSize));
}

} // namespace qel
