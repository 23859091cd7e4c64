/*
 * Plain helpers for tests: whole-file reading and writing, shell commands, repeatable noise and
 * path display.
 */
#include "support/files.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string &path, const std::string &content)
{
    std::ofstream(path, std::ios::binary) << content;
}

bool Exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

int Shell(const std::string &command)
{
    int status = std::system(command.c_str());
    // system returns a wait status, not the exit code; a shell ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Noise(size_t size, uint32_t seed)
{
    std::string out(size, '\0');
    for (size_t i = 0; i < size; i++) {
        // The seed must not be 0: shifts and xors keep 0 at 0, and the output would be all zeros.
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        out[i] = char(seed >> 11);
    }
    return out;
}

std::string ShownPath(std::string path)
{
    for (char &c : path)
        if (c == '\\')
            c = '/';
    return path;
}
