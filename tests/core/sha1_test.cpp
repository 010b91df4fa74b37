/*
 * Checks SHA-1 digests of known messages, fed whole and in pieces, on the portable and the
 * hardware path. The fixture's bool parameter selects the path, so a test body runs once for each
 * path the processor has. Vectors supplies the messages for both the whole and the piecewise
 * comparison. Streaming follows the order SHA1Reset, SHA1Input, SHA1Result, SHA1Text; two tests
 * break that order or the length limit and expect a corrupted context.
 */
#include "core/sha1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Vector {
    const char* name;
    std::string message;
    const char* digest;
};

std::string Repeat(char c, size_t count) {
    return std::string(count, c);
}

std::string Pattern(size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i) {
        // 251 is prime, so the cycle does not line up with 64-byte blocks and neighbouring blocks
        // differ.
        s.push_back(static_cast<char>(i % 251));
    }
    return s;
}

// Reference digests from an independent tool.
std::vector<Vector> Vectors() {
    // Many lengths sit on padding edges. SHA-1 appends a 0x80 byte and an 8-byte length, so 55
    // bytes just fill one 64-byte block (55 + 1 + 8) and 56 need a second; 119 and 120 do the same
    // one block later. zero_byte passes its length, 5, because a plain C string would end at the
    // NUL.
    return {
        {"empty", "", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abc", "abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"two_blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {"million_a", Repeat('a', 1000000), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
        {"a55", Repeat('a', 55), "C1C8BBDC22796E28C0E15163D20899B65621D65A"},
        {"a56", Repeat('a', 56), "C2DB330F6083854C99D4B5BFB6E8F29F201BE699"},
        {"a63", Repeat('a', 63), "03F09F5B158A7A8CDAD920BDDC29B81C18A551F5"},
        {"a64", Repeat('a', 64), "0098BA824B5C16427BD7A1122A5A442A25EC644D"},
        {"a65", Repeat('a', 65), "11655326C708D70319BE2610E8A57D9A5B959D3B"},
        {"a119", Repeat('a', 119), "EE971065AAA017E0632A8CA6C77BB3BF8B1DFC56"},
        {"a120", Repeat('a', 120), "F34C1488385346A55709BA056DDD08280DD4C6D6"},
        {"a128", Repeat('a', 128), "AD5B3FDBCB526778C2839D2F151EA753995E26A0"},
        {"zero_byte", std::string("ab\0cd", 5), "CF76BF81EDBF067731A98C6B7D2EB28824D38027"},
        {"pattern1000", Pattern(1000), "C9C960A0B925474FAB83942CC27D504FC24AC37B"},
    };
}

// Every case runs on the portable path and, where this processor has them,
// on the SHA instructions.
class Sha1Test : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The parameter is true for portable and false for hardware. A skip here keeps the test
        // body from running, but TearDown still runs.
        if (!GetParam() && !SHA1HardwareAvailable()) {
            GTEST_SKIP() << "no SHA instructions on this processor";
        }
        SHA1ForcePortable(GetParam());
        // If the switch had no effect, both runs would exercise the same path and still pass.
        ASSERT_EQ(SHA1UsesHardware(), !GetParam());
    }
    // The forced path belongs to no context and outlives the test, so it is put back here.
    void TearDown() override { SHA1ForcePortable(false); }
};

INSTANTIATE_TEST_SUITE_P(Paths, Sha1Test, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Portable" : "Hardware";
                         });

TEST_P(Sha1Test, KnownDigests) {
    for (const Vector& v : Vectors()) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(SHA1Hex(v.message), v.digest);
    }
}

// 1 MiB of a pattern, whole, unaligned and in odd pieces: the many-block path
// and the block left over from a piece.
TEST_P(Sha1Test, OneMebibyteWholeUnalignedAndInPieces) {
    const char* expected = "46E7874D12415512F1A8DDD660BC067FBE4F9CD0";
    std::string data(1 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        // The cast keeps the low 8 bits. As 131 is odd, any 256 bytes in a row hold each value
        // once.
        data[i] = static_cast<char>(i * 131 + 7);
    }
    std::string buffer = "x" + data;  // the same bytes one byte past an aligned start
    EXPECT_EQ(SHA1Hex(data), expected);
    EXPECT_EQ(SHA1Hex(buffer.data() + 1, data.size()), expected);
    // A piece of 1000 bytes is 15 blocks and 40 bytes over, 4103 is 64 blocks and 7 over, and
    // 65536 leaves nothing over.
    for (size_t piece : {size_t{1000}, size_t{4096 + 7}, size_t{65536}}) {
        SHA1Context context;
        SHA1Reset(&context);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(buffer.data() + 1);
        for (size_t at = 0; at < data.size(); at += piece) {
            SHA1Input(&context, bytes + at, std::min(piece, data.size() - at));
        }
        ASSERT_TRUE(SHA1Result(&context));
        EXPECT_EQ(SHA1Text(context), expected) << "pieces of " << piece;
    }
}

TEST_P(Sha1Test, PiecesGiveTheSameDigestAsWhole) {
    const size_t pieceSizes[] = {1, 3, 55, 56, 63, 64, 65, 100};
    for (const Vector& v : Vectors()) {
        // Leaves out only million_a; the next longest message has 1000 bytes.
        if (v.message.size() > 5000) {
            continue;
        }
        for (size_t piece : pieceSizes) {
            SCOPED_TRACE(std::string(v.name) + " in pieces of " + std::to_string(piece));
            SHA1Context context;
            SHA1Reset(&context);
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(v.message.data());
            // For the empty message the loop does not run, so SHA1Result directly follows
            // SHA1Reset.
            for (size_t at = 0; at < v.message.size(); at += piece) {
                size_t n = std::min(piece, v.message.size() - at);
                SHA1Input(&context, bytes + at, n);
                SHA1Input(&context, bytes + at, 0);  // empty input changes nothing
            }
            ASSERT_TRUE(SHA1Result(&context));
            EXPECT_EQ(SHA1Text(context), v.digest);
        }
    }
}

TEST_P(Sha1Test, ResultTwiceGivesTheSameDigest) {
    SHA1Context context;
    SHA1Reset(&context);
    SHA1Input(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
    ASSERT_TRUE(SHA1Result(&context));
    // The second call must not pad or hash again, or the digest would change.
    ASSERT_TRUE(SHA1Result(&context));
    EXPECT_EQ(SHA1Text(context), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST_P(Sha1Test, InputAfterResultCorruptsTheContext) {
    SHA1Context context;
    SHA1Reset(&context);
    SHA1Input(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
    ASSERT_TRUE(SHA1Result(&context));
    SHA1Input(&context, reinterpret_cast<const uint8_t*>("d"), 1);
    // The flag is set by the late input itself, before SHA1Result is asked again.
    EXPECT_TRUE(context.corrupted);
    EXPECT_FALSE(SHA1Result(&context));

    // A reset starts over.
    SHA1Reset(&context);
    SHA1Input(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
    ASSERT_TRUE(SHA1Result(&context));
    EXPECT_EQ(SHA1Text(context), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST_P(Sha1Test, BitCountBeyond64BitsCorruptsTheContext) {
    SHA1Context context;
    SHA1Reset(&context);
    // Pretend almost 2^64 bits were fed already.
    context.lengthHigh = 0xFFFFFFFFu;
    // The count is now 2^64 - 32 bits. "ab" adds 16 and "c" adds 8, leaving room for 8 more; "d"
    // uses those up and the count wraps to 0, which marks the context.
    context.lengthLow = 0xFFFFFFE0u;
    SHA1Input(&context, reinterpret_cast<const uint8_t*>("ab"), 2);
    EXPECT_FALSE(context.corrupted);
    SHA1Input(&context, reinterpret_cast<const uint8_t*>("c"), 1);
    EXPECT_FALSE(context.corrupted);
    SHA1Input(&context, reinterpret_cast<const uint8_t*>("d"), 1);
    EXPECT_TRUE(context.corrupted);
    EXPECT_FALSE(SHA1Result(&context));
}

TEST_P(Sha1Test, UpperCaseDigestNeverEqualsLowerCase) {
    std::string digest = SHA1Hex("abc");
    EXPECT_EQ(digest.size(), 40u);
    // SHA1Hex writes upper case, so a lower-case digest must be converted before it is compared.
    EXPECT_NE(digest, "a9993e364706816aba3e25717850c26c9cd0d89d");
}

}  // namespace
