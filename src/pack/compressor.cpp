#include "pack/compressor.h"

#include "pack/level_settings.h"
#include "pack/match_finder.h"
#include "pack/piece_parser.h"
#include "pack/stream_coder.h"

namespace qel {

namespace {

/* History kept behind the next byte to parse: the window and a little. */
constexpr uint32_t KEEP = LZ_WINDOW + 4096;

} // namespace

/* The stream's recent bytes, the parse of the piece they are in and the
   coder: each segment is parsed as soon as its bytes are in, and coded. */
class CompressorState {
public:
    CompressorState(int level, bool solidStream, uint32_t pieceSize)
        : settings(SettingsFor(level, pieceSize)), parser(settings), coder(solidStream)
    {
    }

    void Begin(bool solid, ByteSink &out, uint64_t size);
    void Write(const uint8_t *data, size_t size);
    void End();

private:
    void ParseReady();
    void CodePlan();
    void SlideHistory();

    LevelSettings settings;
    PieceParser parser;
    StreamCoder coder;
    StreamPlan plan;
    bool started = false;
    std::vector<uint8_t> buf; /* the stream's bytes from bufAt on */
    uint64_t bufAt = 0;
    uint32_t at = 0;          /* in buf: the first byte not yet parsed */
    uint64_t entryEnd = 0;    /* stream offsets */
    uint64_t pieceAt = 0;     /* where the current piece begins */
    bool inPiece = false;
    uint32_t pieceBase = 0;   /* in buf: where the current piece's history begins */
};

void CompressorState::Begin(bool solid, ByteSink &out, uint64_t size)
{
    if (!solid || !started) {
        buf.clear();
        bufAt = 0;
        at = 0;
        inPiece = false;
    }
    started = true;
    coder.Begin(solid, out);
    entryEnd = bufAt + buf.size() + size;
}

void CompressorState::CodePlan()
{
    for (const Stretch &s : plan.stretches)
        coder.Code(s, buf.data(), plan.tokens.data());
    plan.Clear();
}

/* Parses and codes every segment whose bytes, and the few after it that
   its parse reads, are in. */
void CompressorState::ParseReady()
{
    for (;;) {
        uint64_t pos = bufAt + at;
        if (pos >= entryEnd)
            return;
        /* a piece ends once it holds pieceSize bytes, where the entry's next
           segment begins (segments begin at entries and every SEGMENT bytes
           after), or at the entry's end */
        if (!inPiece || pos - pieceAt >= settings.pieceSize) {
            uint32_t history = at < settings.pieceHistory ? at : settings.pieceHistory;
            pieceBase = at - history;
            parser.StartPiece(buf.data(), pieceBase, at);
            pieceAt = pos;
            inPiece = true;
        }
        uint64_t next = pos + SEGMENT;
        uint64_t partEnd = next - pieceAt >= settings.pieceSize && next < entryEnd ? next : entryEnd;
        uint64_t stop, end;
        SegmentBounds(pos, partEnd, stop, end);
        if (bufAt + buf.size() < end)
            return;
        parser.ParseSegment(buf.data(), at, uint32_t(stop - bufAt), uint32_t(end - bufAt),
                            uint32_t(partEnd - bufAt), plan);
        CodePlan();
        at = uint32_t(stop - bufAt);
        SlideHistory();
    }
}

/* Drops history out of reach, in whole chain sizes so positions keep their
   chain slots, and none of the current piece's. */
void CompressorState::SlideHistory()
{
    if (at < CHAIN_SIZE + KEEP)
        return;
    uint32_t reach = at - KEEP < pieceBase ? at - KEEP : pieceBase;
    uint32_t shift = reach / CHAIN_SIZE * CHAIN_SIZE;
    if (shift == 0)
        return;
    buf.erase(buf.begin(), buf.begin() + shift);
    parser.Rebase(shift);
    at -= shift;
    pieceBase -= shift;
    bufAt += shift;
}

void CompressorState::Write(const uint8_t *data, size_t size)
{
    while (size != 0) {
        size_t room = SEGMENT + LOOKAHEAD + 1 - (buf.size() - at);
        size_t n = size < room ? size : room;
        buf.insert(buf.end(), data, data + n);
        data += n;
        size -= n;
        ParseReady();
    }
}

void CompressorState::End()
{
    ParseReady();
    parser.EndEntry(plan);
    CodePlan();
    coder.End();
}

Compressor::Compressor(int level, bool solidStream, uint32_t pieceSize)
    : state(new CompressorState(level, solidStream, pieceSize))
{
}

Compressor::~Compressor() = default;

void Compressor::Begin(bool solid, ByteSink &out, uint64_t size)
{
    state->Begin(solid, out, size);
}

void Compressor::Write(const uint8_t *data, size_t size)
{
    state->Write(data, size);
}

void Compressor::End()
{
    state->End();
}

std::vector<uint8_t> Compressor::Compress(const uint8_t *data, size_t size, bool solid)
{
    MemorySink sink;
    Begin(solid, sink, size);
    Write(data, size);
    End();
    return std::move(sink.bytes);
}

} // namespace qel
