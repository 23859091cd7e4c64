#include "solid_order.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "pack/system_memory.h"

namespace qel {

namespace {

/* What grows with the number of files comes from the system whole: none of
   it stays in the heap that packing uses after it. */
template <class T> using Big = std::vector<T, FromSystem<T, 0>>;

/*
 * A stretch of a file is described by the smallest hashes of its 8-byte
 * strings: two stretches that share many strings share many of them. As
 * many hashes a stretch as keep all of them and the lists of which files
 * hold which within about 16 MiB (given back before packing), at most
 * MOST_HASHES; with room for fewer than LEAST_HASHES the files keep their
 * order.
 */
const size_t ALL_HASHES = size_t(1) << 20;
const size_t MOST_HASHES = 256, LEAST_HASHES = 16;
/* Up to this many files' bytes fit one window, and their order matters little. */
const uint64_t WINDOW_BYTES = 1 << 20;
/* The stretch at each end of a file that stands for what a neighbour meets. */
const uint64_t STRETCH_BYTES = 1 << 20;
/* A hash that more files share says little about which are alike. */
const size_t COMMON = 256;

/* Keeps the `most` smallest distinct values of kept, sorted, in place. */
void KeepSmallest(Big<uint32_t> &kept, size_t most)
{
    if (kept.size() > 2 * most) { /* mostly the smallest alone need sorting */
        auto end = kept.begin() + 2 * most;
        std::nth_element(kept.begin(), end, kept.end());
        std::sort(kept.begin(), end);
        size_t distinct = 1;
        for (auto at = kept.begin() + 1; at != end; ++at)
            distinct += *at != at[-1];
        if (distinct >= most) {
            kept.erase(std::unique(kept.begin(), end), kept.end());
            kept.resize(most);
            return;
        }
    }
    std::sort(kept.begin(), kept.end()); /* many repeated: all of them */
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    if (kept.size() > most)
        kept.resize(most);
}

uint32_t StringHash(const unsigned char *at)
{
    uint64_t v;
    std::memcpy(&v, at, 8);
    return uint32_t((v * 0x9E3779B97F4A7C15ull) >> 32);
}

/*
 * The `most` smallest distinct hashes of the 8-byte strings of bytes,
 * sorted, in kept. Hashes are even over their range, so only those below
 * the share of it that holds about four times `most` of them are gathered;
 * where repeats leave too few, a share four times as large.
 */
void SketchOf(const Big<unsigned char> &bytes, size_t most, Big<uint32_t> &kept)
{
    size_t strings = bytes.size() < 8 ? 0 : bytes.size() - 7;
    for (size_t share = 4 * most;; share *= 4) {
        uint32_t below = strings > share ? uint32_t(UINT32_MAX / strings * share) : UINT32_MAX;
        uint32_t last = 0;
        kept.clear();
        auto take = [&](size_t i) {
            uint32_t h = StringHash(&bytes[i]);
            if (h < below && h != last) /* a run repeats its string */
                kept.push_back(h), last = h;
        };
        size_t i = 0;
        for (; i + 4 <= strings; i += 4) /* four at a time, as seldom one is taken */
            if (std::min(std::min(StringHash(&bytes[i]), StringHash(&bytes[i + 1])),
                         std::min(StringHash(&bytes[i + 2]), StringHash(&bytes[i + 3]))) < below)
                take(i), take(i + 1), take(i + 2), take(i + 3);
        for (; i < strings; i++)
            take(i);
        KeepSmallest(kept, most);
        if (kept.size() == most || below == UINT32_MAX)
            return;
    }
}

/* Up to count bytes of the file from offset, into bytes; fewer when it cannot be read. */
void ReadPart(std::FILE *in, uint64_t offset, uint64_t count, Big<unsigned char> &bytes)
{
    bytes.resize(count);
    if (fseeko(in, off_t(offset), SEEK_SET) != 0)
        bytes.clear();
    else
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
}

/*
 * What each file's neighbours meet: its first stretch, which finds the file
 * before it in the window, and its last, which the next file finds (one
 * stretch for a file of up to a megabyte). The hashes of all files in one
 * array each: file i's are [at[i], at[i + 1]).
 */
struct Ends {
    Big<uint32_t> heads, tails;
    Big<size_t> headAt, tailAt;

    Ends(const Big<SourceEntry> &files, size_t most)
    {
        headAt.push_back(0);
        tailAt.push_back(0);
        Big<unsigned char> stretch;
        Big<uint32_t> kept;
        for (const SourceEntry &file : files) {
            if (std::FILE *in = std::fopen(file.hostPath.c_str(), "rb")) { /* else packing names the fault */
                ReadPart(in, 0, std::min(file.size, STRETCH_BYTES), stretch);
                SketchOf(stretch, most, kept);
                heads.insert(heads.end(), kept.begin(), kept.end());
                if (file.size > STRETCH_BYTES) {
                    ReadPart(in, file.size - STRETCH_BYTES, STRETCH_BYTES, stretch);
                    SketchOf(stretch, most, kept);
                    tails.insert(tails.end(), kept.begin(), kept.end());
                }
                std::fclose(in);
            }
            headAt.push_back(heads.size());
            tailAt.push_back(tails.size());
        }
    }
    size_t Count() const { return headAt.size() - 1; }
    bool SameEnds(size_t i) const { return tailAt[i] == tailAt[i + 1]; }
};

/*
 * Chains the files: after each, the one not yet taken whose first stretch
 * shares most hashes with its last, found through the files that hold each
 * hash. The next file in the given order keeps its place unless another
 * shares clearly more: files that continue one another stay together.
 */
class Chain {
public:
    explicit Chain(const Ends &ends)
        : ends_(ends), count_(ends.Count()), taken_(count_, 0), shared_(count_, 0), sharingAt_(count_ + 1, 0)
    {
        for (size_t i = 0; i < count_; i++)
            for (size_t at = ends.headAt[i]; at < ends.headAt[i + 1]; at++)
                holders_.push_back({ends.heads[at], uint32_t(i)});
        std::sort(holders_.begin(), holders_.end());
        /* each file's groups of files with one of its hashes: counted, then placed */
        ForEachGroup([&](size_t from, size_t to) {
            for (size_t at = from; at < to; at++)
                sharingAt_[holders_[at].second + 1]++;
        });
        for (size_t i = 0; i < count_; i++)
            sharingAt_[i + 1] += sharingAt_[i];
        Big<size_t> placed(sharingAt_.begin(), sharingAt_.end() - 1);
        sharing_.resize(sharingAt_[count_]);
        ForEachGroup([&](size_t from, size_t to) {
            for (size_t at = from; at < to; at++)
                sharing_[placed[holders_[at].second]++] = {uint32_t(from), uint32_t(to)};
        });
    }

    Big<size_t> Order()
    {
        Big<size_t> order;
        free_.resize(count_ + 1);
        for (size_t i = 0; i <= count_; i++)
            free_[i] = i;
        while (order.size() < count_) {
            size_t pick = order.empty() ? NextFree(0) : Likest(order.back());
            taken_[pick] = 1;
            free_[pick] = pick + 1;
            order.push_back(pick);
        }
        return order;
    }

private:
    /* Calls meet(from, to) for each run of holders_ with one hash that
       more than one file holds, and not too many. */
    template <class Meet> void ForEachGroup(Meet meet)
    {
        for (size_t from = 0, to; from < holders_.size(); from = to) {
            for (to = from + 1; to < holders_.size() && holders_[to].first == holders_[from].first;)
                to++;
            if (to - from > 1 && to - from <= COMMON)
                meet(from, to);
        }
    }

    /* The file not taken whose first stretch shares most with the last of
       `after`; the next one in the given order unless another shares more. */
    size_t Likest(size_t after)
    {
        if (ends_.SameEnds(after)) {
            for (size_t at = sharingAt_[after]; at < sharingAt_[after + 1]; at++)
                Meet(sharing_[at].first, sharing_[at].second);
        } else {
            for (size_t at = ends_.tailAt[after]; at < ends_.tailAt[after + 1]; at++) {
                uint32_t h = ends_.tails[at];
                auto first = std::lower_bound(holders_.begin(), holders_.end(), std::make_pair(h, uint32_t(0)));
                size_t from = size_t(first - holders_.begin()), to = from;
                while (to < holders_.size() && holders_[to].first == h && to - from <= COMMON)
                    to++;
                Meet(from, to);
            }
        }
        size_t next = NextFree(after + 1);
        if (next == count_)
            next = NextFree(0);
        /* a file further off takes the place of the next one when it shares an eighth more */
        size_t pick = next;
        uint64_t best = 9 * uint64_t(shared_[next]);
        for (size_t i : met_) {
            uint64_t weight = 8 * uint64_t(shared_[i]);
            if (weight > best || (weight == best && pick != next && i < pick))
                best = weight, pick = i;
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

    /* The first file not taken from i on in the given order; the count when none is. */
    size_t NextFree(size_t i)
    {
        while (free_[i] != i)
            i = free_[i] = free_[free_[i]];
        return i;
    }

    const Ends &ends_;
    size_t count_;
    Big<char> taken_;
    Big<size_t> free_;                           /* a file taken: a step towards the next one not */
    Big<uint32_t> shared_;                       /* hashes counted for each file met */
    Big<size_t> met_;                            /* the files counted */
    Big<std::pair<uint32_t, uint32_t>> holders_; /* hash, file: sorted */
    /* for each file, where the others with each of its hashes are in holders_
       (the hashes no other file has, or too many, left out): file i's are
       sharing_[sharingAt_[i], sharingAt_[i + 1]) */
    Big<std::pair<uint32_t, uint32_t>> sharing_;
    Big<size_t> sharingAt_;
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
    if (count < 3 || most < LEAST_HASHES || bytes <= WINDOW_BYTES)
        return; /* all of it within one window, the order matters little; or too many files to weigh */
    /* the folders first, in their order; the files aside */
    Big<SourceEntry> files;
    files.reserve(count);
    size_t folders = 0;
    for (size_t i = 0; i < entries.size(); i++) {
        if (!entries[i].directory)
            files.push_back(std::move(entries[i]));
        else if (folders++ != i)
            entries[folders - 1] = std::move(entries[i]);
    }
    entries.resize(folders);
    Ends ends(files, most);
    for (size_t i : Chain(ends).Order())
        entries.push_back(std::move(files[i]));
}

} // namespace qel
