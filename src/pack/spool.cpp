/*
 * Holds bytes that are written once and then read back in order, in memory up to 1 MiB and in a
 * scratch file beyond that. An entry goes through Clear, Put calls, Rewind, then Read calls;
 * spilled tells which store holds its data. File failures are thrown as WriteError.
 */
#include "pack/spool.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "pack/write_error.h"

namespace qel {

/* Above this an entry's packed data goes to the scratch file. */
constexpr size_t SpoolMemory = 1 << 20;

Spool::Spool(std::string folder) : folder(std::move(folder)) {}

Spool::~Spool()
{
    if (file)
        std::fclose(file);
}

// The scratch file stays open for the next entry that needs it; Spill empties it then.
void Spool::Clear()
{
    memory.clear();
    spilled = false;
    size = 0;
    readAt = 0;
}

static WriteError ScratchError()
{
    return WriteError(std::string("cannot use a scratch file for packing: ") + std::strerror(errno));
}

/* The scratch file is unlinked at once: nothing is left behind, whatever ends the run. */
void Spool::Spill()
{
    if (!file) {
        if (folder.empty()) {
            file = std::tmpfile();
        } else {
            std::string path = folder + "/.qel-spool-XXXXXX";
            // mkstemp replaces the X's in place, so path holds the real name for unlink.
            int fd = mkstemp(&path[0]);
            if (fd >= 0) {
                unlink(path.c_str());
                file = fdopen(fd, "w+b");
                if (!file)
                    close(fd);
            }
        }
        if (!file)
            throw ScratchError();
    }
    // Drops what an earlier entry left in the file.
    if (std::fseek(file, 0, SEEK_SET) != 0 || ftruncate(fileno(file), 0) != 0)
        throw ScratchError();
    if (!memory.empty() && std::fwrite(memory.data(), 1, memory.size(), file) != memory.size())
        throw ScratchError();
    memory.clear();
    memory.shrink_to_fit();
    spilled = true;
}

void Spool::Put(const uint8_t *data, size_t count)
{
    // Spilling moves the earlier bytes first, so order is kept. Exactly 1 MiB still stays in
    // memory.
    if (!spilled && memory.size() + count > SpoolMemory)
        Spill();
    if (spilled) {
        if (count != 0 && std::fwrite(data, 1, count, file) != count)
            throw ScratchError();
    } else {
        memory.insert(memory.end(), data, data + count);
    }
    size += count;
}

void Spool::Rewind()
{
    readAt = 0;
    // The C library requires a flush or seek between writing and reading one stream.
    if (spilled && (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0))
        throw ScratchError();
}

size_t Spool::Read(uint8_t *data, size_t count)
{
    uint64_t left = size - readAt;
    size_t n = count < left ? count : size_t(left);
    if (n == 0)
        return 0;
    if (spilled) {
        // n never exceeds what was written, so a short read is an error, not the end.
        if (std::fread(data, 1, n, file) != n)
            throw ScratchError();
    } else {
        std::memcpy(data, memory.data() + readAt, n);
    }
    readAt += n;
    return n;
}

} // namespace qel
