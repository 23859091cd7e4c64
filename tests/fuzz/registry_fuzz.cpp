/*
 * Fuzz target: the Linux layer's registry store read from an outside file.
 * Input: four lines (a key, a value name, a text, another key), then the
 * store's text. The store is looked up, then the value set: afterwards it
 * must read back as set, and the other key's default value as before.
 */
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/sandbox.h"
#include "platform/linux/registry_file.h"

namespace {

std::string configFolder;

/* The line at *at (to a line end or the input's end, cut at a NUL). */
std::string TakeLine(const uint8_t *data, size_t size, size_t *at)
{
    std::string line;
    while (*at < size && data[*at] != '\n')
        line += (char)data[(*at)++];
    if (*at < size)
        (*at)++;
    return line.substr(0, strnlen(line.c_str(), line.size()));
}

/* The value, or "(none)". */
std::string Lookup(const std::string &key, const std::string &name)
{
    std::vector<char> text(REGISTRY_TEXT_MAX + 1);
    size_t length = 0;
    if (!RegistryValue(key.c_str(), name.c_str(), text.data(), text.size(), &length))
        return "(none)";
    fuzz::Require(length <= REGISTRY_TEXT_MAX && strlen(text.data()) == length, "a value longer than it says", key);
    /* too small a buffer is left as it was */
    char small[2] = {'x', 0};
    size_t again = 0;
    fuzz::Require(RegistryValue(key.c_str(), name.c_str(), small, sizeof small, &again) && again == length,
                  "a second look-up differs", key);
    fuzz::Require(length + 1 <= sizeof small || (small[0] == 'x' && small[1] == 0), "a value written past its buffer");
    return std::string(text.data(), length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (configFolder.empty()) {
        configFolder = fuzz::ProcessFolder() + "/config";
        setenv("XDG_CONFIG_HOME", configFolder.c_str(), 1);
    }
    size_t at = 0;
    std::string key = TakeLine(data, size, &at);
    std::string name = TakeLine(data, size, &at);
    std::string text = TakeLine(data, size, &at);
    std::string other = TakeLine(data, size, &at);
    fuzz::FreshFolder(configFolder);
    fuzz::FreshFolder(configFolder + "/qel");
    fuzz::WriteBytes(configFolder + "/qel/registry", data + at, size - at);

    RegistryKeyExists(key.c_str());
    Lookup(key, name);
    bool sameValue = SameText(key.c_str(), other.c_str()) && SameText(name.c_str(), "");
    std::string otherBefore = Lookup(other, "");
    if (StoreRegistryValue(key.c_str(), name.c_str(), text.c_str())) {
        fuzz::Require(Lookup(key, name) == text, "a value set does not read back", key + "\\" + name);
        fuzz::Require(RegistryKeyExists(key.c_str()), "a key set does not exist", key);
        if (!sameValue)
            fuzz::Require(Lookup(other, "") == otherBefore, "setting a value changed another", other);
    }
    fuzz::RemoveTree(configFolder);
    return 0;
}
