/*
 * The plain program of a fuzz target, built without libFuzzer: it runs the
 * target once on every file named, and on every file in every folder named
 * (a corpus, the crashers kept), so that ctest replays them all. A folder
 * that does not exist holds nothing to replay.
 */
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));

static std::vector<std::string> FilesIn(const std::string &path)
{
    std::vector<std::string> files;
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return files;
    if (!S_ISDIR(info.st_mode))
        return {path};
    if (DIR *dir = opendir(path.c_str())) {
        while (dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            std::string full = path + "/" + name;
            if (name[0] != '.' && stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                files.push_back(full);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

int main(int argc, char **argv)
{
    if (argc < 2 || std::string(argv[1]) == "--help") {
        fprintf(argc < 2 ? stderr : stdout, "usage: %s FILE-OR-FOLDER...\n"
                "Runs this fuzz target once on each file (every file of a folder).\n", argv[0]);
        return argc < 2 ? 2 : 0;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int replayed = 0;
    for (int i = 1; i < argc; i++)
        for (const std::string &file : FilesIn(argv[i])) {
            std::vector<uint8_t> bytes = fuzz::ReadBytes(file);
            /* a copy of its own, so that reads past the end show */
            uint8_t *copy = new uint8_t[bytes.size() ? bytes.size() : 1];
            std::copy(bytes.begin(), bytes.end(), copy);
            LLVMFuzzerTestOneInput(copy, bytes.size());
            delete[] copy;
            replayed++;
        }
    printf("%s: %d inputs replayed\n", argv[0], replayed);
    return 0;
}
