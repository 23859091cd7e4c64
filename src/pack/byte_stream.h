/*
 * Where the packer's bytes come from and go to, a piece at a time, so that
 * packing holds a bounded amount whatever the size of an entry.
 */
#ifndef QEL_PACK_BYTE_STREAM_H
#define QEL_PACK_BYTE_STREAM_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qel {

/* Takes bytes in order. Implementations throw on failure. */
class ByteSink {
public:
    virtual void Put(const uint8_t *data, size_t size) = 0;

protected:
    ~ByteSink() = default;
};

/* Gives bytes in order, and again from the start after Rewind.
   Implementations throw on failure (a file that changed between readings,
   for one). */
class ByteSource {
public:
    /* Up to size bytes into data; 0 only at the end. */
    virtual size_t Read(uint8_t *data, size_t size) = 0;
    virtual void Rewind() = 0;

    virtual ~ByteSource() = default;
};

/* Bytes held in memory (the caller keeps them). */
class MemorySource final : public ByteSource {
public:
    MemorySource(const uint8_t *data, size_t size) : data(data), size(size) {}
    explicit MemorySource(const std::vector<uint8_t> &bytes) : data(bytes.data()), size(bytes.size()) {}

    size_t Read(uint8_t *out, size_t count) override
    {
        size_t n = count < size - at ? count : size - at;
        if (n != 0)
            memcpy(out, data + at, n);
        at += n;
        return n;
    }
    void Rewind() override { at = 0; }

private:
    const uint8_t *data;
    size_t size;
    size_t at = 0;
};

/* Collects bytes in memory. */
class MemorySink final : public ByteSink {
public:
    void Put(const uint8_t *data, size_t size) override { bytes.insert(bytes.end(), data, data + size); }

    std::vector<uint8_t> bytes;
};

} // namespace qel

#endif
