#include "pack/pack_pipeline.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <set>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

#include "pack/fast_crc.h"
#include "pack/level_settings.h"
#include "pack/piece_parser.h"
#include "pack/repeat_index.h"
#include "pack/spool.h"
#include "pack/stream_coder.h"
#include "pack/write_error.h"

namespace qel {

namespace {

constexpr size_t READ_PIECE = 256 * 1024; /* bytes read from a source at a time */
constexpr uint32_t JUDGED_BLOCK = 64 * 1024; /* an entry outside a solid archive is judged in blocks of this */
constexpr uint32_t JUDGED_TAIL = 4096;     /* and a shorter last block only when it is the whole entry */
constexpr unsigned HOLD_PIECES = 2;        /* pieces held back while no block packs */
constexpr uint32_t JUDGED_REPEAT = 256;    /* a repeat this long makes a block pack */

/* Whether any block of the bytes given in order packs: by its own bytes
   (PacksNothing), or as a repeat of bytes before it within the window. */
class BlockJudge {
public:
    /* size: of the entry, which the index is fitted to */
    explicit BlockJudge(uint64_t size)
    {
        uint32_t bits = 9;
        while (bits < 18 && (8ull << bits) < size)
            bits++;
        repeats.Reset(bits);
    }

    void Take(const uint8_t *data, size_t size)
    {
        while (size != 0 && !packs) {
            size_t n = size < JUDGED_BLOCK - (seen.size() - blockAt) ? size : JUDGED_BLOCK - (seen.size() - blockAt);
            seen.insert(seen.end(), data, data + n);
            data += n;
            size -= n;
            if (seen.size() - blockAt == JUDGED_BLOCK)
                Judge();
        }
    }
    /* After the last bytes of total. */
    void Finish(uint64_t total)
    {
        uint32_t left = uint32_t(seen.size() - blockAt);
        if (left != 0 && (left >= JUDGED_TAIL || left == total))
            Judge();
    }
    bool Packs() const { return packs; }

private:
    void Judge()
    {
        uint32_t end = uint32_t(seen.size());
        Match match;
        uint32_t at;
        packs = packs || !PacksNothing(seen.data() + blockAt, end - blockAt) ||
                repeats.Find(seen.data(), 0, blockAt, blockAt, end, end, JUDGED_REPEAT, match, at);
        repeats.Add(seen.data(), blockAt, end, end);
        blockAt = end;
        if (blockAt >= 2 * LZ_WINDOW) {
            seen.erase(seen.begin(), seen.begin() + LZ_WINDOW);
            repeats.Rebase(LZ_WINDOW);
            blockAt -= LZ_WINDOW;
        }
    }

    std::vector<uint8_t> seen; /* the window before the block, then the block */
    uint32_t blockAt = 0;
    RepeatIndex repeats;
    bool packs = false;
};

struct Stream;

/* One entry on its way through. */
struct EntryJob {
    PackedEntry result;
    uint64_t size = 0;
    uint64_t counted = 0; /* of its bytes, those read into pieces */
    bool done = false;
    std::unique_ptr<Spool> spool;
};

/* One piece of a stream: the stream's bytes before it that its matches may
   reach, then its own, with the entries they belong to. */
struct Piece {
    Stream *stream = nullptr;
    uint64_t index = 0;            /* in its stream */
    BigVector<uint8_t> bytes;
    uint32_t history = 0;          /* bytes[0, history) came before */
    std::vector<uint32_t> ends;    /* where in bytes an entry ends */
    std::vector<EntryJob *> entries; /* each entry with bytes here, in order */
    StreamPlan plan;

    uint32_t DataSize() const { return uint32_t(bytes.size()) - history; }
};

/* A compressed stream: its coder and the pieces parsed before their turn. */
struct Stream {
    explicit Stream(bool solid) : coder(solid) {}

    StreamCoder coder;
    uint64_t cut = 0;       /* pieces handed to the threads */
    uint64_t nextToCode = 0;
    bool coding = false;    /* a thread is coding its pieces */
    bool closed = false;    /* no more pieces will come */
    std::map<uint64_t, Piece *> parsed;
    EntryJob *current = nullptr; /* the entry the coder is in */
};

/* The stream's bytes are parsed in order, part by part: a part ends where
   an entry or the piece ends. */
void ParsePiece(PieceParser &parser, Piece &piece)
{
    const uint8_t *bytes = piece.bytes.data();
    uint32_t total = uint32_t(piece.bytes.size());
    parser.StartPiece(bytes, 0, piece.history);
    uint32_t pos = piece.history;
    for (size_t k = 0;; k++) {
        uint32_t partEnd = k < piece.ends.size() ? piece.ends[k] : total;
        while (pos < partEnd) {
            uint64_t stop, end;
            SegmentBounds(pos, partEnd, stop, end);
            parser.ParseSegment(bytes, pos, uint32_t(stop), uint32_t(end), partEnd, piece.plan);
            pos = uint32_t(stop);
        }
        if (k == piece.ends.size())
            return;
        parser.EndEntry(piece.plan);
    }
}

} // namespace

uint32_t SourceCrc(ByteSource &data)
{
    std::vector<uint8_t> piece(READ_PIECE);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t n; (n = data.Read(piece.data(), piece.size())) != 0;)
        crc = FastCrc(crc, piece.data(), uint32_t(n));
    data.Rewind();
    return ~crc;
}

unsigned DefaultThreads()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

class PackPipeline::State {
public:
    std::atomic<uint64_t> coded{0}; /* bytes of data coded so far */

    State(int level, bool solid, unsigned threads, std::string folder, uint32_t pieceSize);
    ~State();

    uint64_t Add(ByteSource &data, uint64_t size, const std::function<bool()> &whileWaiting);
    void Flush(const std::function<bool()> &whileWaiting);
    bool Done(uint64_t n);
    const PackedEntry &Wait(uint64_t n);
    void Release(uint64_t n);

private:
    EntryJob &Entry(uint64_t n);
    enum class Judged { FED, STORED, AGAIN };

    void OpenStream(uint64_t expected);
    void DropStream(EntryJob &entry, std::vector<Piece *> &held);
    void Feed(EntryJob &entry, ByteSource &data, uint64_t size, uint32_t &crc,
              const std::function<bool()> &whileWaiting);
    Judged ReadJudged(EntryJob &entry, ByteSource &data, uint64_t size, uint32_t &crc,
                      const std::function<bool()> &whileWaiting);
    void Append(EntryJob &entry, const uint8_t *data, size_t size, const std::function<bool()> &whileWaiting,
                std::vector<Piece *> *held);
    Piece *NewPiece(Stream *stream, const Piece *before, uint64_t expected);
    void Submit(Piece *piece, const std::function<bool()> &whileWaiting, bool closes = false);
    void Await(const std::function<bool()> &ready, const std::function<bool()> &whileWaiting);
    void Work();
    void Parsed(Piece *piece);
    void CodePiece(Piece &piece);
    void FinishEntry(EntryJob &entry);
    void Fail();
    void ThrowFailure();

    int level;
    bool solid;
    unsigned threads;
    std::string folder;
    LevelSettings settings;
    unsigned maxPieces;     /* cut but not yet coded, at most */
    uint64_t maxUnwritten;  /* bytes read of entries not yet released, at most */

    /* the calling thread's */
    std::deque<EntryJob *> entries; /* not yet released, from number first on */
    uint64_t first = 0;
    Stream *stream = nullptr; /* being cut; a solid archive's only one */
    Piece *filling = nullptr;
    bool streamStarted = false;
    std::unique_ptr<PieceParser> ownParser; /* with no threads */

    /* shared, under lock */
    std::mutex lock;
    std::condition_variable work;     /* for the threads: a piece to parse */
    std::condition_variable progress; /* for the caller: an entry done, room for a piece */
    std::deque<Piece *> toParse;
    unsigned inFlight = 0;
    uint64_t unwritten = 0;
    std::exception_ptr failure;
    bool stopping = false;
    std::set<Stream *> streams; /* every one alive */
    std::vector<std::thread> workers;
};

PackPipeline::State::State(int level, bool solid, unsigned threads, std::string folder, uint32_t pieceSize)
    : level(level), solid(solid), threads(threads), folder(std::move(folder)), settings(SettingsFor(level, pieceSize))
{
    /* a thread's next piece waits cut while it parses, and the coder's */
    maxPieces = threads <= 1 ? 1 : threads + 2;
    maxUnwritten = uint64_t(maxPieces + 2) * settings.pieceSize;
    if (threads <= 1)
        ownParser = std::make_unique<PieceParser>(settings);
}

PackPipeline::State::~State()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    work.notify_all();
    for (std::thread &t : workers)
        t.join();
    for (Piece *p : toParse)
        delete p;
    for (Stream *s : streams) {
        for (auto &waiting : s->parsed)
            delete waiting.second;
        delete s;
    }
    delete filling;
    for (EntryJob *e : entries)
        delete e;
}

EntryJob &PackPipeline::State::Entry(uint64_t n)
{
    return *entries.at(size_t(n - first));
}

void PackPipeline::State::Fail()
{
    std::lock_guard<std::mutex> hold(lock);
    if (!failure)
        failure = std::current_exception();
    progress.notify_all();
}

void PackPipeline::State::ThrowFailure()
{
    std::exception_ptr e;
    {
        std::lock_guard<std::mutex> hold(lock);
        e = failure;
    }
    if (e)
        std::rethrow_exception(e);
}

/* Waits until ready holds (tested under the lock), letting the caller
   write what is done meanwhile. */
void PackPipeline::State::Await(const std::function<bool()> &ready, const std::function<bool()> &whileWaiting)
{
    for (;;) {
        ThrowFailure();
        {
            std::unique_lock<std::mutex> hold(lock);
            if (ready())
                return;
        }
        if (whileWaiting && whileWaiting())
            continue;
        std::unique_lock<std::mutex> hold(lock);
        if (ready() || failure)
            continue;
        progress.wait(hold);
    }
}

Piece *PackPipeline::State::NewPiece(Stream *s, const Piece *before, uint64_t expected)
{
    Piece *piece = new Piece;
    piece->stream = s;
    uint64_t most = settings.pieceSize + SEGMENT;
    piece->bytes.reserve(settings.pieceHistory + (expected < most ? expected : most));
    if (before) {
        size_t keep = before->bytes.size() < settings.pieceHistory ? before->bytes.size() : settings.pieceHistory;
        piece->bytes.assign(before->bytes.end() - keep, before->bytes.end());
        piece->history = uint32_t(keep);
    }
    return piece;
}

/* Hands a piece to the threads, or with none parses and codes it here;
   closes: it is its stream's last. */
void PackPipeline::State::Submit(Piece *piece, const std::function<bool()> &whileWaiting, bool closes)
{
    Await([&] { return inFlight < maxPieces; }, whileWaiting);
    Stream *s = piece->stream;
    {
        std::lock_guard<std::mutex> hold(lock);
        piece->index = s->cut++;
        s->closed = closes;
        inFlight++;
    }
    if (threads <= 1) {
        ParsePiece(*ownParser, *piece);
        Parsed(piece);
        ThrowFailure();
        return;
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        if (workers.size() < threads && workers.size() < toParse.size() + inFlight)
            workers.emplace_back([this] { Work(); });
        toParse.push_back(piece);
    }
    work.notify_one();
}

void PackPipeline::State::Work()
{
    PieceParser parser(settings);
    for (;;) {
        Piece *piece;
        {
            std::unique_lock<std::mutex> hold(lock);
            work.wait(hold, [&] { return stopping || !toParse.empty(); });
            if (stopping)
                return;
            piece = toParse.front();
            toParse.pop_front();
        }
        try {
            ParsePiece(parser, *piece);
        } catch (...) {
            Fail();
        }
        Parsed(piece);
    }
}

/* A piece is parsed: it is coded now if it is its stream's next, with the
   ones parsed after it that follow in order. One thread at a time codes a
   stream. */
void PackPipeline::State::Parsed(Piece *piece)
{
    Stream *s = piece->stream;
    std::unique_lock<std::mutex> hold(lock);
    s->parsed[piece->index] = piece;
    if (s->coding || s->nextToCode != piece->index)
        return;
    s->coding = true;
    for (auto next = s->parsed.find(s->nextToCode); next != s->parsed.end(); next = s->parsed.find(s->nextToCode)) {
        Piece *p = next->second;
        s->parsed.erase(next);
        bool failed = bool(failure);
        hold.unlock();
        if (!failed) {
            try {
                CodePiece(*p);
            } catch (...) {
                Fail();
            }
        }
        delete p;
        hold.lock();
        s->nextToCode++;
        inFlight--;
        progress.notify_one();
    }
    s->coding = false;
    if (s->closed && s->nextToCode == s->cut) {
        streams.erase(s);
        delete s;
    }
}

/* Writes a piece's plan, beginning and ending its entries on the way. */
void PackPipeline::State::CodePiece(Piece &piece)
{
    Stream &s = *piece.stream;
    size_t next = s.current && s.current == piece.entries.front() ? 1 : 0;
    const uint8_t *bytes = piece.bytes.data();
    for (const Stretch &stretch : piece.plan.stretches) {
        if (!s.current) {
            s.current = piece.entries.at(next++);
            s.coder.Begin(s.current->result.solid, *s.current->spool);
        }
        if (stretch.kind != STRETCH_END) {
            s.coder.Code(stretch, bytes, piece.plan.tokens.data());
            coded += stretch.stop - stretch.start;
            continue;
        }
        s.coder.End();
        FinishEntry(*s.current);
        s.current = nullptr;
    }
}

/* Outside a solid archive, data that does not shrink is stored. */
void PackPipeline::State::FinishEntry(EntryJob &entry)
{
    PackedEntry &r = entry.result;
    if (!solid && entry.spool->Size() >= entry.size) {
        r.stored = true;
        entry.spool->Clear();
    } else {
        r.stored = false;
        r.method = uint8_t(MethodStored + level);
        r.size = entry.spool->Size();
        entry.spool->Rewind();
        r.packed = entry.spool.get();
    }
    std::lock_guard<std::mutex> hold(lock);
    entry.done = true;
    progress.notify_one();
}

/* Appends an entry's bytes to the stream, cutting a piece whenever it is
   full and more comes (into held, when given, else to the threads); waits
   while too much is read and not yet written. */
void PackPipeline::State::Append(EntryJob &entry, const uint8_t *data, size_t size,
                                 const std::function<bool()> &whileWaiting, std::vector<Piece *> *held)
{
    /* only a caller that writes what is done can make room */
    if (whileWaiting && entries.front() != &entry)
        Await([&] { return unwritten < maxUnwritten; }, whileWaiting);
    while (size != 0) {
        /* a piece ends once it holds pieceSize bytes, where the entry's next
           segment begins (or at its end), so that pieces keep its segments */
        uint32_t intoSegment = uint32_t(entry.counted % SEGMENT);
        if (filling->DataSize() >= settings.pieceSize && intoSegment == 0) {
            Piece *next = NewPiece(stream, filling, solid ? settings.pieceSize : entry.size - entry.counted);
            Piece *full = filling;
            filling = next;
            if (held)
                held->push_back(full);
            else
                Submit(full, whileWaiting);
        }
        if (filling->entries.empty() || filling->entries.back() != &entry)
            filling->entries.push_back(&entry);
        size_t room = filling->DataSize() < settings.pieceSize ? settings.pieceSize - filling->DataSize()
                                                               : SEGMENT - intoSegment;
        size_t n = size < room ? size : room;
        filling->bytes.insert(filling->bytes.end(), data, data + n);
        data += n;
        size -= n;
        entry.counted += n;
        std::lock_guard<std::mutex> hold(lock);
        unwritten += n;
    }
}

/* A new stream for the entries that follow (the first of expected bytes),
   with its first piece. */
void PackPipeline::State::OpenStream(uint64_t expected)
{
    stream = new Stream(solid);
    {
        std::lock_guard<std::mutex> hold(lock);
        streams.insert(stream);
    }
    filling = NewPiece(stream, nullptr, solid ? settings.pieceSize : expected);
}

/* Forgets a stream none of whose pieces was handed on, and the bytes of
   entry read into it. */
void PackPipeline::State::DropStream(EntryJob &entry, std::vector<Piece *> &held)
{
    for (Piece *p : held)
        delete p;
    held.clear();
    delete filling;
    filling = nullptr;
    std::lock_guard<std::mutex> hold(lock);
    unwritten -= entry.counted;
    entry.counted = 0;
    streams.erase(stream);
    delete stream;
    stream = nullptr;
}

/* Reads the whole entry into the stream. */
void PackPipeline::State::Feed(EntryJob &entry, ByteSource &data, uint64_t size, uint32_t &crc,
                               const std::function<bool()> &whileWaiting)
{
    std::vector<uint8_t> chunk(READ_PIECE);
    uint64_t got = 0;
    for (size_t n; (n = data.Read(chunk.data(), chunk.size())) != 0; got += n) {
        crc = FastCrc(crc, chunk.data(), uint32_t(n));
        Append(entry, chunk.data(), n, whileWaiting, nullptr);
    }
    if (got != size)
        throw WriteError("an entry's data ended early: it changed while being read");
}

/*
 * Outside a solid archive: reads the entry judging its bytes block by block,
 * and holds its first pieces back until a block shows that it packs. When
 * none does it is stored, parsed not at all; when the first pieces' worth
 * of blocks do not pack, the rest is only judged, and read again should a
 * block pack after all.
 */
PackPipeline::State::Judged PackPipeline::State::ReadJudged(EntryJob &entry, ByteSource &data, uint64_t size,
                                                            uint32_t &crc, const std::function<bool()> &whileWaiting)
{
    BlockJudge judge(size);
    std::vector<Piece *> held;
    bool holding = true, scanning = false;
    std::vector<uint8_t> chunk(READ_PIECE);
    uint64_t got = 0;
    for (size_t n; (n = data.Read(chunk.data(), chunk.size())) != 0;) {
        crc = FastCrc(crc, chunk.data(), uint32_t(n));
        got += n;
        if (!holding && !scanning) {
            Append(entry, chunk.data(), n, whileWaiting, nullptr);
            continue;
        }
        judge.Take(chunk.data(), n);
        if (scanning) {
            if (judge.Packs())
                return Judged::AGAIN;
            continue;
        }
        Append(entry, chunk.data(), n, whileWaiting, &held);
        if (judge.Packs()) {
            holding = false;
            for (Piece *p : held)
                Submit(p, whileWaiting);
            held.clear();
        } else if (got >= HOLD_PIECES * uint64_t(settings.pieceSize)) {
            DropStream(entry, held);
            scanning = true;
        }
    }
    if (got != size)
        throw WriteError("an entry's data ended early: it changed while being read");
    if (!holding && !scanning)
        return Judged::FED;
    judge.Finish(got);
    if (!judge.Packs()) {
        if (holding)
            DropStream(entry, held);
        return Judged::STORED;
    }
    if (scanning)
        return Judged::AGAIN;
    for (Piece *p : held)
        Submit(p, whileWaiting);
    return Judged::FED;
}

uint64_t PackPipeline::State::Add(ByteSource &data, uint64_t size, const std::function<bool()> &whileWaiting)
{
    ThrowFailure();
    entries.push_back(new EntryJob);
    EntryJob &entry = *entries.back();
    uint64_t number = first + entries.size() - 1;
    entry.size = size;
    if (level == 0 || size == 0) {
        entry.result.crcKnown = size == 0;
        entry.done = true;
        return number;
    }
    if (!stream)
        OpenStream(size);
    entry.spool = std::make_unique<Spool>(folder);
    entry.result.solid = solid && streamStarted;
    uint32_t crc = 0xFFFFFFFFu;
    /* a solid archive's entries all go into its stream */
    Judged judged = solid ? Judged::AGAIN : ReadJudged(entry, data, size, crc, whileWaiting);
    if (judged == Judged::STORED) {
        entry.result.crc = ~crc;
        entry.result.crcKnown = true;
        entry.done = true;
        return number;
    }
    if (judged == Judged::AGAIN) {
        if (!solid) {
            data.Rewind();
            crc = 0xFFFFFFFFu;
            OpenStream(size);
        }
        Feed(entry, data, size, crc, whileWaiting);
    }
    entry.result.crc = ~crc;
    entry.result.crcKnown = true;
    filling->ends.push_back(uint32_t(filling->bytes.size()));
    streamStarted = true;
    if (!solid) {
        Piece *last = filling;
        filling = nullptr;
        stream = nullptr;
        Submit(last, whileWaiting, true);
    }
    return number;
}

void PackPipeline::State::Flush(const std::function<bool()> &whileWaiting)
{
    ThrowFailure();
    if (!filling)
        return;
    Piece *last = filling;
    filling = nullptr;
    if (last->DataSize() == 0) {
        delete last;
        return;
    }
    Submit(last, whileWaiting);
}

bool PackPipeline::State::Done(uint64_t n)
{
    ThrowFailure();
    std::lock_guard<std::mutex> hold(lock);
    return Entry(n).done;
}

const PackedEntry &PackPipeline::State::Wait(uint64_t n)
{
    EntryJob &entry = Entry(n);
    Await([&] { return entry.done; }, nullptr);
    return entry.result;
}

void PackPipeline::State::Release(uint64_t n)
{
    if (n != first)
        throw std::logic_error("entries are released in order");
    EntryJob *entry = entries.front();
    entries.pop_front();
    first++;
    uint64_t counted = entry->counted;
    delete entry;
    std::lock_guard<std::mutex> hold(lock);
    unwritten -= counted;
}

uint64_t PackPipeline::BytesCoded() const
{
    return state->coded.load();
}

PackPipeline::PackPipeline(int level, bool solid, unsigned threads, std::string scratchFolder, uint32_t pieceSize)
    : state(new State(level, solid, threads, std::move(scratchFolder), pieceSize))
{
}

PackPipeline::~PackPipeline() = default;

uint64_t PackPipeline::Add(ByteSource &data, uint64_t size)
{
    return state->Add(data, size, whileWaiting);
}

void PackPipeline::Flush()
{
    state->Flush(whileWaiting);
}

bool PackPipeline::Done(uint64_t n)
{
    return state->Done(n);
}

const PackedEntry &PackPipeline::Wait(uint64_t n)
{
    return state->Wait(n);
}

void PackPipeline::Release(uint64_t n)
{
    state->Release(n);
}

} // namespace qel
