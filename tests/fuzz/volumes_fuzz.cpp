/*
 * Fuzz target: a volume set. The input is cut before every archive marker
 * after its first byte, and the pieces become setup.exe and the volumes
 * after it, named by the installer's own rule (NextVolumeName); the set is
 * then extracted as the installer would, into a fresh folder.
 */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "archive/headers.h"
#include "archive/volume.h"
#include "fuzz/core_run.h"
#include "fuzz/sandbox.h"
#include "run/run_state.h"

enum { MOST_VOLUMES = 12 };

/* Where each volume begins: 0, then every marker after the first byte. */
static std::vector<size_t> VolumeStarts(const uint8_t *data, size_t size)
{
    std::vector<size_t> starts = {0};
    for (size_t i = 1; i + MARKER_SIZE <= size && starts.size() < MOST_VOLUMES; i++)
        if (memcmp(data + i, ArchiveMarker, MARKER_SIZE) == 0)
            starts.push_back(i);
    return starts;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &root = fuzz::ProcessFolder();
    std::string run = root + "/run";
    fuzz::FreshFolder(run);
    std::vector<size_t> starts = VolumeStarts(data, size);
    starts.push_back(size);
    std::vector<std::string> allowed = {"dest/"};
    strcpy(modulePath, fuzz::ModuleForm(run + "/setup.exe").c_str());
    for (size_t v = 0; v + 1 < starts.size(); v++) {
        std::string path = fuzz::HostForm(modulePath);
        fuzz::WriteBytes(path, data + starts[v], starts[v + 1] - starts[v]);
        allowed.push_back(path.substr(run.size() + 1));
        fuzz::Require(NextVolumeName() != 0, "no name for the next volume", path);
    }
    fuzz::CoreRunOptions options;
    options.password = "fuzz";
    fuzz::RunInstallerCore(run + "/setup.exe", run + "/dest", options);
    fuzz::RequireOnly(run, allowed);
    fuzz::RequireOnly(root, {"run/"});
    return 0;
}
