/*
 * Fuzz target: an installer file (an archive alone, or behind other bytes)
 * through the locator, the integrity record's check, the script loader and
 * the block walk with extraction into a fresh folder. Nothing may be made
 * outside that folder; the sanitizers watch the rest.
 */
#include <stddef.h>
#include <stdint.h>

#include "fuzz/core_run.h"
#include "fuzz/sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &root = fuzz::ProcessFolder();
    std::string run = root + "/run";
    fuzz::FreshFolder(run);
    fuzz::WriteBytes(run + "/setup.exe", data, size);
    fuzz::CoreRunOptions options;
    options.password = "fuzz";
    fuzz::RunInstallerCore(run + "/setup.exe", run + "/dest", options);
    fuzz::RequireOnly(run, {"setup.exe", "dest/"});
    fuzz::RequireOnly(root, {"run/"});
    return 0;
}
