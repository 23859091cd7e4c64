#include "pack/level_settings.h"

#include "pack/match_finder.h"

namespace qel {

namespace {

/* One level's settings, by name. */
LevelSettings Level(uint32_t depth, uint32_t nice, bool lazy, uint32_t insertCap, uint32_t passes,
                    uint32_t hashBits, uint32_t audioFrom)
{
    LevelSettings s;
    s.parse.depth = depth;
    s.parse.nice = nice;
    s.parse.lazy = lazy;
    s.parse.insertCap = insertCap;
    s.optimal = passes != 0;
    s.passes = passes;
    s.hashBits = hashBits;
    s.audioFrom = audioFrom;
    s.fastFinder = false;
    s.sampleAudio = false;
    s.audioStep = 0;
    s.pieceSize = 4u << 20;
    s.pieceHistory = LZ_WINDOW;
    s.priceMemory = s.optimal; /* measured: the fast parses do better on the latest tokens alone */
    return s;
}

/* The settings of a level, with its own piece size. */
LevelSettings LevelAlone(int level)
{
    enum { NO_CAP = LZ_MAX_MATCH }; /* every position inside a match is indexed */
    switch (level <= 1 ? 1 : level >= 5 ? 5 : level) {
    case 1: {
        LevelSettings s = Level(/*depth*/ 4, /*nice*/ 32, /*lazy*/ false, /*insertCap*/ 16, /*passes*/ 0,
                                /*hashBits*/ 16, /*audioFrom*/ 6);
        s.fastFinder = true;
        s.sampleAudio = true;
        return s;
    }
    case 2: return Level(12, 64, true, NO_CAP, 0, 17, 4);
    case 3: return Level(48, 128, true, NO_CAP, 0, 17, 3);
    case 4: return Level(16, 64, false, NO_CAP, 2, 16, 3);
    default: {
        LevelSettings s = Level(32, 192, false, NO_CAP, 2, 17, 3);
        s.audioStep = 8 * 1024;
        return s;
    }
    }
}

} // namespace

LevelSettings SettingsFor(int level, uint32_t pieceSize)
{
    LevelSettings s = LevelAlone(level);
    if (pieceSize != 0)
        s.pieceSize = pieceSize;
    return s;
}

} // namespace qel
