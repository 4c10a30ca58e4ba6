#include "metadata/Cp1252.h"

#include <gtest/gtest.h>

using namespace tunedeck;

namespace {

// Every byte decodes to a character that encodes back to the same byte.
TEST(Cp1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
}

struct ByteCase {
    unsigned char byte;
    const char* utf8;
};

class Cp1252Bytes : public testing::TestWithParam<ByteCase> {};

// The bytes whose characters differ from Latin-1, the undefined bytes and the edges of the Latin-1 half.
TEST_P(Cp1252Bytes, DecodesAndEncodes) {
    const ByteCase& c = GetParam();
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(cp1252ToUtf8(byte), c.utf8);
    EXPECT_EQ(utf8ToCp1252(c.utf8), byte);
}

INSTANTIATE_TEST_SUITE_P(Table, Cp1252Bytes,
                         testing::Values(ByteCase{0x41, "A"}, ByteCase{0x7F, "\x7F"},
                                         ByteCase{0x80, "\u20AC"}, // €
                                         ByteCase{0x81, "\u0081"}, // undefined
                                         ByteCase{0x8A, "\u0160"}, // Š
                                         ByteCase{0x8D, "\u008D"}, // undefined
                                         ByteCase{0x8F, "\u008F"}, // undefined
                                         ByteCase{0x90, "\u0090"}, // undefined
                                         ByteCase{0x96, "\u2013"}, // en dash
                                         ByteCase{0x99, "\u2122"}, // ™
                                         ByteCase{0x9D, "\u009D"}, // undefined
                                         ByteCase{0x9F, "\u0178"}, // Ÿ
                                         ByteCase{0xA0, "\u00A0"}, ByteCase{0xE9, "\u00E9"},
                                         ByteCase{0xFF, "\u00FF"}));

struct EncodeCase {
    const char* utf8;
    const char* bytes;
};

class Cp1252Encode : public testing::TestWithParam<EncodeCase> {};

// Characters the code page cannot hold, and bytes that are not UTF-8, become one "?" each.
TEST_P(Cp1252Encode, ReplacesWhatItCannotHold) {
    EXPECT_EQ(utf8ToCp1252(GetParam().utf8), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp1252Encode,
    testing::Values(EncodeCase{"Beyonc\u00E9 \u2013 Caf\u00E9", "Beyonc\xE9 \x96 Caf\xE9"},
                    EncodeCase{"\u65E5\u672C", "??"},    // CJK
                    EncodeCase{"a\U0001F600b", "a?b"},   // outside the BMP
                    EncodeCase{"\u0080\u0083", "??"},    // C1 controls that 0x80, 0x83 do not stand for
                    EncodeCase{"\u0100", "?"},           // just past Latin-1
                    EncodeCase{"x\xE9y", "x?y"},         // a lone Latin-1 byte
                    EncodeCase{"\xC3", "?"},             // cut-off sequence
                    EncodeCase{"\xC0\xA9", "??"},        // overlong
                    EncodeCase{"\xED\xA0\x80", "???"})); // surrogate

} // namespace
