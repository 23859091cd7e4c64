/*
 * Memory for large buffers taken from the system and given back to it when
 * freed: the allocator's heap keeps none of it, so neither a thread's arena
 * nor the heap's threshold for large blocks grows with what was packed.
 * Blocks below least bytes come from the heap as usual.
 */
#ifndef QEL_PACK_SYSTEM_MEMORY_H
#define QEL_PACK_SYSTEM_MEMORY_H

#include <cstddef>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace qel {

template <class T, size_t least = 1 << 20> struct FromSystem {
    using value_type = T;
    template <class U> struct rebind {
        using other = FromSystem<U, least>;
    };

    FromSystem() = default;
    template <class U> FromSystem(const FromSystem<U, least> &) {}
    T *allocate(size_t n)
    {
        void *p;
        if (n * sizeof(T) >= least) {
            p = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
        } else if (!(p = std::malloc(n != 0 ? n * sizeof(T) : 1))) {
            throw std::bad_alloc();
        }
        return static_cast<T *>(p);
    }
    void deallocate(T *p, size_t n)
    {
        if (n * sizeof(T) >= least)
            munmap(p, n * sizeof(T));
        else
            std::free(p);
    }
    template <class U> bool operator==(const FromSystem<U, least> &) const { return true; }
    template <class U> bool operator!=(const FromSystem<U, least> &) const { return false; }
};

/* A vector whose buffer of 1 MiB or more comes from the system. */
template <class T> using BigVector = std::vector<T, FromSystem<T>>;

} // namespace qel

#endif
