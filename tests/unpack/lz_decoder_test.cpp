#include "unpack/decoder_fixture.h"

#include <string.h>

#include "unpack/audio.h"

using Bytes = std::vector<uint8_t>;

static Bytes Text(const char *s)
{
    return Bytes(s, s + strlen(s));
}

TEST_F(DecoderTest, LiteralsAndMatchesRebuildTheText)
{
    LzCodes codes = LzCodes::Flat();
    BitWriter w;
    codes.PutHeader(w);
    for (uint8_t c : Text("abcab"))
        codes.main.Put(w, c);
    PutShortMatch(w, codes, 3);       /* "ca" */
    PutLongMatch(w, codes, 7, 1);     /* distance 1 repeats the last byte */
    PutLongMatch(w, codes, 4, 20);    /* before the first byte: zeros */
    codes.main.Put(w, 256);           /* the previous match again: 0 0 a b */
    Bytes expected = Text("abcabcaaaaaaaa");
    expected.insert(expected.end(), 6, 0);
    expected.push_back('a');
    expected.push_back('b');

    Bytes out = Unpack(w.Finish(), (int32_t)expected.size());
    EXPECT_EQ(out, expected);
    EXPECT_EQ(packedStream.dataCrc, CrcOf(expected));
    EXPECT_EQ(prevMatchLength, 4);
    EXPECT_EQ(prevMatchDistance, 20u);
}
