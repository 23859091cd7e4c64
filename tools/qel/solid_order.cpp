#include "solid_order.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace qel {

namespace {

/*
 * A stretch of a file is described by the smallest hashes of its 8-byte
 * strings: two stretches that share many strings share many of them. As
 * many hashes a stretch as keep all of them and the lists of which files
 * hold which within about 32 MiB (freed before packing), at most
 * MOST_HASHES; with room for fewer than LEAST_HASHES the files keep their
 * order.
 */
const size_t ALL_HASHES = size_t(1) << 20;
const size_t MOST_HASHES = 256, LEAST_HASHES = 16;
/* The stretch at each end of a file that a neighbour meets: the window. */
const uint64_t END_BYTES = 1 << 20;
/* A hash that more files share says little about which are alike. */
const size_t COMMON = 256;

using Sketch = std::vector<uint64_t>;

/* Keeps the `most` smallest distinct values of kept, sorted. */
void KeepSmallest(Sketch &kept, size_t most)
{
    if (kept.size() > 2 * most) { /* mostly the smallest alone need sorting */
        Sketch smallest(kept);
        std::nth_element(smallest.begin(), smallest.begin() + 2 * most, smallest.end());
        smallest.resize(2 * most);
        std::sort(smallest.begin(), smallest.end());
        smallest.erase(std::unique(smallest.begin(), smallest.end()), smallest.end());
        if (smallest.size() >= most) {
            smallest.resize(most);
            kept.swap(smallest);
            return;
        }
    }
    std::sort(kept.begin(), kept.end()); /* many repeated: all of them */
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    if (kept.size() > most)
        kept.resize(most);
}

/*
 * The `most` smallest distinct hashes of the 8-byte strings of bytes,
 * sorted. Hashes are even over their range, so only those below the share
 * of it that holds about four times `most` of them are gathered; where
 * repeats leave too few, a share four times as large.
 */
Sketch SketchOf(const std::vector<unsigned char> &bytes, size_t most)
{
    size_t strings = bytes.size() < 8 ? 0 : bytes.size() - 7;
    for (size_t share = 4 * most;; share *= 4) {
        uint64_t below = strings > share ? UINT64_MAX / strings * share : UINT64_MAX;
        Sketch kept;
        uint64_t last = 0;
        for (size_t i = 0; i < strings; i++) {
            uint64_t h;
            std::memcpy(&h, &bytes[i], 8);
            h *= 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
            if (h < below && h != last) /* a run repeats its string */
                kept.push_back(h), last = h;
        }
        KeepSmallest(kept, most);
        if (kept.size() == most || below == UINT64_MAX)
            return Sketch(kept.begin(), kept.end()); /* no spare room kept */
    }
}

/* Up to count bytes of the file from offset; fewer when it cannot be read. */
std::vector<unsigned char> ReadPart(std::FILE *in, uint64_t offset, uint64_t count)
{
    std::vector<unsigned char> bytes(count);
    if (fseeko(in, off_t(offset), SEEK_SET) != 0)
        return {};
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    return bytes;
}

/* What a file's neighbours meet: its first stretch, which finds the file
   before it in the window, and its last, which the next file finds. */
struct Ends {
    Sketch head, tail; /* tail empty: the same as the head */
    const Sketch &Tail() const { return tail.empty() ? head : tail; }
};

Ends EndsOf(const SourceEntry &file, size_t most)
{
    Ends ends;
    std::FILE *in = std::fopen(file.hostPath.c_str(), "rb");
    if (!in)
        return ends; /* packing it names the fault */
    ends.head = SketchOf(ReadPart(in, 0, std::min(file.size, END_BYTES)), most);
    if (file.size > END_BYTES)
        ends.tail = SketchOf(ReadPart(in, file.size - END_BYTES, END_BYTES), most);
    std::fclose(in);
    return ends;
}

/*
 * Chains the files: after each, the one not yet taken whose first stretch
 * shares most hashes with its last, found through the files that hold each
 * hash; when none shares any, and on ties, the first in the given order.
 */
class Chain {
public:
    explicit Chain(const std::vector<Ends> &ends)
        : ends_(ends), taken_(ends.size(), 0), shared_(ends.size(), 0), sharing_(ends.size())
    {
        for (size_t i = 0; i < ends.size(); i++)
            for (uint64_t h : ends[i].head)
                holders_.push_back({h, uint32_t(i)});
        std::sort(holders_.begin(), holders_.end());
        for (size_t from = 0, to; from < holders_.size(); from = to) {
            for (to = from + 1; to < holders_.size() && holders_[to].first == holders_[from].first;)
                to++;
            if (to - from > 1 && to - from <= COMMON)
                for (size_t at = from; at < to; at++)
                    sharing_[holders_[at].second].push_back({uint32_t(from), uint32_t(to)});
        }
    }

    std::vector<size_t> Order()
    {
        std::vector<size_t> order;
        size_t firstFree = 0;
        while (order.size() < ends_.size()) {
            size_t pick = order.empty() ? SIZE_MAX : Likest(order.back());
            if (pick == SIZE_MAX) {
                while (taken_[firstFree])
                    firstFree++;
                pick = firstFree;
            }
            taken_[pick] = 1;
            order.push_back(pick);
        }
        return order;
    }

private:
    /* The file not taken whose first stretch shares most with the last of
       `after`; SIZE_MAX when none shares any. */
    size_t Likest(size_t after)
    {
        if (ends_[after].tail.empty()) {
            for (auto [from, to] : sharing_[after])
                Meet(from, to);
        } else {
            for (uint64_t h : ends_[after].tail) {
                auto at = std::lower_bound(holders_.begin(), holders_.end(), std::make_pair(h, uint32_t(0)));
                size_t from = size_t(at - holders_.begin()), to = from;
                while (to < holders_.size() && holders_[to].first == h && to - from <= COMMON)
                    to++;
                Meet(from, to);
            }
        }
        size_t pick = SIZE_MAX, best = 0;
        for (size_t i : met_) {
            if (shared_[i] > best || (shared_[i] == best && i < pick))
                best = shared_[i], pick = i;
            shared_[i] = 0;
        }
        met_.clear();
        return pick;
    }

    /* Counts one shared hash for each file not taken of holders_[from, to). */
    void Meet(size_t from, size_t to)
    {
        if (to - from > COMMON)
            return;
        for (; from != to; ++from) {
            uint32_t file = holders_[from].second;
            if (!taken_[file] && shared_[file]++ == 0)
                met_.push_back(file);
        }
    }

    const std::vector<Ends> &ends_;
    std::vector<char> taken_;
    std::vector<uint32_t> shared_;                   /* hashes counted for each file met */
    std::vector<size_t> met_;                        /* the files counted */
    std::vector<std::pair<uint64_t, uint32_t>> holders_; /* hash, file: sorted */
    /* for each file, where the others with each of its hashes are in holders_;
       the hashes no other file has, or too many, left out */
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> sharing_;
};

} // namespace

void OrderForSolid(std::vector<SourceEntry> &entries)
{
    size_t count = 0;
    uint64_t bytes = 0;
    for (const SourceEntry &e : entries)
        if (!e.directory)
            count++, bytes += e.size;
    size_t most = std::min(MOST_HASHES, ALL_HASHES / std::max<size_t>(count, 1));
    if (count < 3 || most < LEAST_HASHES || bytes <= END_BYTES)
        return; /* all of it within one window, the order matters little; or too many files to weigh */
    std::vector<SourceEntry> files;
    auto folders = std::stable_partition(entries.begin(), entries.end(), [](const SourceEntry &e) { return e.directory; });
    files.assign(std::make_move_iterator(folders), std::make_move_iterator(entries.end()));
    entries.erase(folders, entries.end());
    std::vector<Ends> ends;
    ends.reserve(files.size());
    for (const SourceEntry &file : files)
        ends.push_back(EndsOf(file, most));
    for (size_t i : Chain(ends).Order())
        entries.push_back(std::move(files[i]));
}

} // namespace qel
