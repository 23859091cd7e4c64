/*
 * What each level of the compressor does, and the sizes the parse and the
 * coder share: the stream is parsed in segments, and cut into pieces that
 * are parsed independently of each other (side by side on several threads),
 * each piece seeing the stream's last bytes before it as history.
 */
#ifndef QEL_PACK_LEVEL_SETTINGS_H
#define QEL_PACK_LEVEL_SETTINGS_H

#include <cstdint>

#include "pack/lz_parser.h"

namespace qel {

struct LevelSettings {
    ParseSettings parse;
    bool optimal;
    uint32_t passes;      /* optimal parses, each priced by the one before */
    uint32_t hashBits;
    uint32_t audioFrom;   /* audio is tried where LZ needs more bits per byte */
    bool fastFinder;
    bool sampleAudio;     /* audio is chosen from a sample, before any parse */
    uint32_t audioStep;   /* bytes per choice between audio and LZ where a segment sounds like audio; 0: the segment */
    uint32_t pieceSize;   /* stream bytes per independently parsed piece */
    uint32_t pieceHistory; /* bytes before a piece its match finder indexes first */
    bool priceMemory;     /* the parse's prices keep half of the older tokens' counts */
};

/* pieceSize 0: the level's own (tests choose smaller ones). */
LevelSettings SettingsFor(int level, uint32_t pieceSize = 0);

enum : uint32_t {
    SEGMENT = 128 * 1024, /* bytes per parse and per choice between LZ and audio */
    LOOKAHEAD = 8,        /* bytes past a segment the finder may read */
};

/* Where the segment that begins at `at` ends, in a part of the stream that
   ends at partEnd (an entry's end or a piece's): stop, and the end of the
   bytes its parse may read. */
inline void SegmentBounds(uint64_t at, uint64_t partEnd, uint64_t &stop, uint64_t &end)
{
    stop = partEnd - at > SEGMENT ? at + SEGMENT : partEnd;
    end = partEnd - stop > LOOKAHEAD + 1 ? stop + LOOKAHEAD + 1 : partEnd;
}

} // namespace qel

#endif
