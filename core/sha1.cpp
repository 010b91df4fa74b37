/*
 * Computes SHA-1 digests, either piece by piece through a context or in one call that returns hex
 * text. A context goes through reset, any number of inputs, then the result step, which pads the
 * message and leaves the digest in the five hash words for the text conversion. Whole 64-byte
 * blocks go to one of two interchangeable block functions, a portable one or one built on the x86
 * SHA instructions. The choice rests on a CPU check made once and a process-wide flag that can
 * force the portable path. Misuse marks the context corrupted, and it then yields no result until
 * it is reset.
 */
#include "core/sha1.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define BW_SHA1_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

// Processes `count` whole 64-byte blocks at `data` into the five hash words.
using BlockFunction = void (*)(uint32_t state[5], const uint8_t* data, size_t count);

// The count must be 1 to 31, because a shift by 32 bits is undefined; the callers here use 1, 5
// and 30.
inline uint32_t RotateLeft(uint32_t word, int bits) {
    return (word << bits) | (word >> (32 - bits));
}

// A big-endian word from any address.
inline uint32_t LoadBigEndian(const uint8_t* p) {
    uint32_t word;
    // Copying the bytes avoids a misaligned read, as input blocks may start at any address.
    std::memcpy(&word, p, sizeof word);
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap32(word);
#elif defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return word;
#else
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
#endif
}

// ---- portable path: every round written out, the schedule kept in a ring
// of 16 words so that it stays in registers ----

#define BW_SHA1_F1(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define BW_SHA1_F2(b, c, d) ((b) ^ (c) ^ (d))
// Majority: each result bit is the value held by at least two of the inputs. With b=1, c=0, d=1 it
// is 0 | (1 & 1) = 1.
#define BW_SHA1_F3(b, c, d) (((b) & (c)) | ((d) & ((b) | (c))))

// The schedule word t (t >= 16), stored back into the ring.
#define BW_SHA1_W(t) \
    (w[(t)&15] =     \
         RotateLeft(w[((t) + 13) & 15] ^ w[((t) + 8) & 15] ^ w[((t) + 2) & 15] ^ w[(t)&15], 1))

// A round writes just e and b. The new e plays the part of a in the next round, so callers pass
// the letters shifted by one place instead of moving values.
#define BW_SHA1_ROUND(a, b, c, d, e, f, k, word)                     \
    do {                                                             \
        (e) += RotateLeft((a), 5) + f((b), (c), (d)) + (k) + (word); \
        (b) = RotateLeft((b), 30);                                   \
    } while (0)

// Five rounds with the letters rotated, so that no round moves a variable.
#define BW_SHA1_FIVE(f, k, t, W)                    \
    BW_SHA1_ROUND(a, b, c, d, e, f, k, W((t) + 0)); \
    BW_SHA1_ROUND(e, a, b, c, d, f, k, W((t) + 1)); \
    BW_SHA1_ROUND(d, e, a, b, c, f, k, W((t) + 2)); \
    BW_SHA1_ROUND(c, d, e, a, b, f, k, W((t) + 3)); \
    BW_SHA1_ROUND(b, c, d, e, a, f, k, W((t) + 4))

#define BW_SHA1_W0(t) (w[(t)])

// Needs count * 64 readable bytes at data; a count of 0 leaves the state untouched.
void PortableBlocks(uint32_t state[5], const uint8_t* data, size_t count) {
    constexpr uint32_t k1 = 0x5A827999u, k2 = 0x6ED9EBA1u, k3 = 0x8F1BBCDCu, k4 = 0xCA62C1D6u;
    for (; count > 0; --count, data += 64) {
        uint32_t w[16];
        for (int t = 0; t < 16; ++t) {
            w[t] = LoadBigEndian(data + 4 * t);
        }
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        BW_SHA1_FIVE(BW_SHA1_F1, k1, 0, BW_SHA1_W0);
        BW_SHA1_FIVE(BW_SHA1_F1, k1, 5, BW_SHA1_W0);
        BW_SHA1_FIVE(BW_SHA1_F1, k1, 10, BW_SHA1_W0);
        // Round 15 still reads a loaded word while round 16 starts expanding the schedule, so
        // these five are written out. Round 16 combines w[13], w[8], w[2] and w[0] and overwrites
        // w[0]. From here each schedule word must be made once and in order, since later ones read
        // the ring.
        BW_SHA1_ROUND(a, b, c, d, e, BW_SHA1_F1, k1, w[15]);
        BW_SHA1_ROUND(e, a, b, c, d, BW_SHA1_F1, k1, BW_SHA1_W(16));
        BW_SHA1_ROUND(d, e, a, b, c, BW_SHA1_F1, k1, BW_SHA1_W(17));
        BW_SHA1_ROUND(c, d, e, a, b, BW_SHA1_F1, k1, BW_SHA1_W(18));
        BW_SHA1_ROUND(b, c, d, e, a, BW_SHA1_F1, k1, BW_SHA1_W(19));
        BW_SHA1_FIVE(BW_SHA1_F2, k2, 20, BW_SHA1_W);
        BW_SHA1_FIVE(BW_SHA1_F2, k2, 25, BW_SHA1_W);
        BW_SHA1_FIVE(BW_SHA1_F2, k2, 30, BW_SHA1_W);
        BW_SHA1_FIVE(BW_SHA1_F2, k2, 35, BW_SHA1_W);
        BW_SHA1_FIVE(BW_SHA1_F3, k3, 40, BW_SHA1_W);
        BW_SHA1_FIVE(BW_SHA1_F3, k3, 45, BW_SHA1_W);
        BW_SHA1_FIVE(BW_SHA1_F3, k3, 50, BW_SHA1_W);
        BW_SHA1_FIVE(BW_SHA1_F3, k3, 55, BW_SHA1_W);
        BW_SHA1_FIVE(BW_SHA1_F2, k4, 60, BW_SHA1_W);
        BW_SHA1_FIVE(BW_SHA1_F2, k4, 65, BW_SHA1_W);
        BW_SHA1_FIVE(BW_SHA1_F2, k4, 70, BW_SHA1_W);
        BW_SHA1_FIVE(BW_SHA1_F2, k4, 75, BW_SHA1_W);
        // The letters return to their places after each five rounds, so after 80 rounds a to e
        // line up with state[0] to state[4] again.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

#undef BW_SHA1_W0
#undef BW_SHA1_FIVE
#undef BW_SHA1_ROUND
#undef BW_SHA1_W
#undef BW_SHA1_F3
#undef BW_SHA1_F2
#undef BW_SHA1_F1

// ---- x86 SHA extensions: four rounds per instruction ----

#ifdef BW_SHA1_X86

bool CpuHasShaExtensions() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    // SSSE3 supplies the byte shuffle and SSE4.1 the lane extract used next to the SHA
    // instructions, so all three features are required.
    const bool ssse3 = (ecx & (1u << 9)) != 0;
    const bool sse41 = (ecx & (1u << 19)) != 0;
    // This call also fails when the CPU does not offer leaf 7, which means no SHA extensions.
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    const bool sha = (ebx & (1u << 29)) != 0;
    return ssse3 && sse41 && sha;
}

// The target attribute enables these instructions for this function alone, so the rest of the
// program can run on CPUs without them. Call it only after CpuHasShaExtensions has returned true,
// or the CPU faults on an illegal instruction.
__attribute__((target("sha,sse4.1,ssse3"))) void HardwareBlocks(uint32_t state[5],
                                                                const uint8_t* data, size_t count) {
    // Words as the instructions want them: a b c d in one register, highest
    // lane first, and e in the highest lane of another.
    const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    __m128i abcd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    // 0x1B reverses the four lanes, moving a from the lowest to the highest; the same shuffle
    // after the loop restores the array order.
    abcd = _mm_shuffle_epi32(abcd, 0x1B);
    __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);

    for (; count > 0; --count, data += 64) {
        const __m128i abcdSaved = abcd;
        const __m128i eSaved = e0;
        __m128i e1;
        const auto* in = reinterpret_cast<const __m128i*>(data);
        // The mask reverses all 16 bytes, which both turns each big-endian word into a native one
        // and puts the earliest word in the highest lane.
        __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128(in + 0), byteSwap);
        __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128(in + 1), byteSwap);
        __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128(in + 2), byteSwap);
        __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128(in + 3), byteSwap);

        // Rounds 0-3
        e0 = _mm_add_epi32(e0, m0);
        // The value of a before four rounds, rotated left by 30, is e after them. Saving abcd here
        // lets sha1nexte derive that e and add the next message words to it.
        e1 = abcd;
        // The last argument selects the round function and constant: 0 for rounds 0-19, 1 for
        // 20-39, 2 for 40-59 and 3 for 60-79.
        abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
        // Rounds 4-7
        e1 = _mm_sha1nexte_epu32(e1, m1);
        e0 = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e1, 0);
        // Starts words 16-19 in place of words 0-3. They still need the xor with m2 and then msg2
        // with m3, in that order.
        m0 = _mm_sha1msg1_epu32(m0, m1);
        // Rounds 8-11
        e0 = _mm_sha1nexte_epu32(e0, m2);
        e1 = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
        m1 = _mm_sha1msg1_epu32(m1, m2);
        m0 = _mm_xor_si128(m0, m2);

        // Each group of four rounds: the next e, the next schedule words
        // (msg2 finishes a group, msg1 starts the one after, xor joins them).
#define BW_SHA1_GROUP(func, ePrev, eNext, mA, mB, mC, mD) \
    ePrev = _mm_sha1nexte_epu32(ePrev, mD);               \
    eNext = abcd;                                         \
    mA = _mm_sha1msg2_epu32(mA, mD);                      \
    abcd = _mm_sha1rnds4_epu32(abcd, ePrev, func);        \
    mC = _mm_sha1msg1_epu32(mC, mD);                      \
    mB = _mm_xor_si128(mB, mD)

        // Rounds 12-15
        BW_SHA1_GROUP(0, e1, e0, m0, m1, m2, m3);
        // Rounds 16-19
        BW_SHA1_GROUP(0, e0, e1, m1, m2, m3, m0);
        // Rounds 20-23
        BW_SHA1_GROUP(1, e1, e0, m2, m3, m0, m1);
        // Rounds 24-27
        BW_SHA1_GROUP(1, e0, e1, m3, m0, m1, m2);
        // Rounds 28-31
        BW_SHA1_GROUP(1, e1, e0, m0, m1, m2, m3);
        // Rounds 32-35
        BW_SHA1_GROUP(1, e0, e1, m1, m2, m3, m0);
        // Rounds 36-39
        BW_SHA1_GROUP(1, e1, e0, m2, m3, m0, m1);
        // Rounds 40-43
        BW_SHA1_GROUP(2, e0, e1, m3, m0, m1, m2);
        // Rounds 44-47
        BW_SHA1_GROUP(2, e1, e0, m0, m1, m2, m3);
        // Rounds 48-51
        BW_SHA1_GROUP(2, e0, e1, m1, m2, m3, m0);
        // Rounds 52-55
        BW_SHA1_GROUP(2, e1, e0, m2, m3, m0, m1);
        // Rounds 56-59
        BW_SHA1_GROUP(2, e0, e1, m3, m0, m1, m2);
        // Rounds 60-63
        BW_SHA1_GROUP(3, e1, e0, m0, m1, m2, m3);
        // Rounds 64-67
        BW_SHA1_GROUP(3, e0, e1, m1, m2, m3, m0);
#undef BW_SHA1_GROUP

        // Rounds 68-71
        e1 = _mm_sha1nexte_epu32(e1, m1);
        e0 = abcd;
        // The schedule ends at word 79, so no further msg1 is started; m2 becomes words 72-75 and
        // m3 words 76-79.
        m2 = _mm_sha1msg2_epu32(m2, m1);
        abcd = _mm_sha1rnds4_epu32(abcd, e1, 3);
        m3 = _mm_xor_si128(m3, m1);
        // Rounds 72-75
        e0 = _mm_sha1nexte_epu32(e0, m2);
        e1 = abcd;
        m3 = _mm_sha1msg2_epu32(m3, m2);
        abcd = _mm_sha1rnds4_epu32(abcd, e0, 3);
        // Rounds 76-79
        e1 = _mm_sha1nexte_epu32(e1, m3);
        e0 = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e1, 3);

        // e0 holds abcd from before the last four rounds, so this step produces the final e and
        // adds the block's starting e in one go.
        e0 = _mm_sha1nexte_epu32(e0, eSaved);
        abcd = _mm_add_epi32(abcd, abcdSaved);
    }

    abcd = _mm_shuffle_epi32(abcd, 0x1B);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), abcd);
    state[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

#endif  // BW_SHA1_X86

bool DetectHardware() {
#ifdef BW_SHA1_X86
    return CpuHasShaExtensions();
#else
    return false;
#endif
}

// Read from any thread (the stand-in server hashes on its own threads).
std::atomic<bool> forcePortable{false};

// The CPU is examined once, while the flag is read on each call. Both functions take and leave the
// state in the same layout, so a message may change path between calls.
BlockFunction Blocks() {
    static const bool hardware = DetectHardware();
#ifdef BW_SHA1_X86
    // Relaxed order is enough because the flag publishes no other data.
    if (hardware && !forcePortable.load(std::memory_order_relaxed)) {
        return HardwareBlocks;
    }
#else
    (void)hardware;
#endif
    return PortableBlocks;
}

// Appends the 1 bit, zeros and the 64-bit bit count, using a second block when
// fewer than 8 bytes remain after the 1 bit.
void SHA1PadMessage(SHA1Context* context) {
    BlockFunction blocks = Blocks();
    uint8_t* block = context->messageBlock;
    // SHA1Input leaves at most 63 bytes waiting, so there is always room for the 0x80 byte.
    int index = context->messageBlockIndex;
    block[index++] = 0x80;
    // With 55 waiting bytes index is now 56 and the length still fits; with 56 it is 57, so this
    // block is zero-filled and hashed, and the length goes into another.
    if (index > 56) {
        std::memset(block + index, 0, static_cast<size_t>(64 - index));
        blocks(context->intermediateHash, block, 1);
        index = 0;
    }
    std::memset(block + index, 0, static_cast<size_t>(56 - index));
    const uint32_t high = context->lengthHigh;
    const uint32_t low = context->lengthLow;
    for (int i = 0; i < 4; ++i) {
        // The count is stored big-endian: a 3-byte message has 24 bits, so byte 63 becomes 0x18
        // and bytes 56 to 62 are 0.
        block[56 + i] = static_cast<uint8_t>(high >> (24 - 8 * i));
        block[60 + i] = static_cast<uint8_t>(low >> (24 - 8 * i));
    }
    blocks(context->intermediateHash, block, 1);
    context->messageBlockIndex = 0;
}

}  // namespace

// Tells what the CPU can do, whatever the forcing flag says; SHA1UsesHardware tells which path is
// chosen now.
bool SHA1HardwareAvailable() {
    static const bool hardware = DetectHardware();
    return hardware;
}

// Affects all contexts from their next choice of block function; a call already running keeps the
// one it picked.
void SHA1ForcePortable(bool portable) {
    forcePortable.store(portable, std::memory_order_relaxed);
}

bool SHA1UsesHardware() {
    return Blocks() != PortableBlocks;
}

// Must run before the first input, as it sets the standard SHA-1 starting words. It also makes a
// finished or corrupted context usable again.
void SHA1Reset(SHA1Context* context) {
    if (context == nullptr) {
        return;
    }
    context->intermediateHash[0] = 0x67452301u;
    context->intermediateHash[1] = 0xEFCDAB89u;
    context->intermediateHash[2] = 0x98BADCFEu;
    context->intermediateHash[3] = 0x10325476u;
    context->intermediateHash[4] = 0xC3D2E1F0u;
    context->lengthLow = 0;
    context->lengthHigh = 0;
    std::memset(context->messageBlock, 0, sizeof context->messageBlock);
    context->messageBlockIndex = 0;
    context->computed = false;
    context->corrupted = false;
}

// An empty piece is accepted in any state, even with a null pointer, and changes nothing. The
// message may be split anywhere without affecting the digest.
void SHA1Input(SHA1Context* context, const uint8_t* bytes, size_t length) {
    if (context == nullptr || length == 0) {
        return;
    }
    if (bytes == nullptr || context->computed || context->corrupted) {
        // Input after the result would extend an already padded message, so it is refused, and the
        // mark makes later SHA1Result calls fail too.
        context->corrupted = true;
        return;
    }
    // The bit count must stay within 64 bits.
    const uint64_t bits = static_cast<uint64_t>(context->lengthHigh) << 32 | context->lengthLow;
    // Dividing the remaining range by 8 keeps the test itself from overflowing, as length * 8
    // could.
    if (length > (UINT64_MAX - bits) / 8) {
        context->corrupted = true;
        return;
    }
    const uint64_t total = bits + static_cast<uint64_t>(length) * 8;
    context->lengthLow = static_cast<uint32_t>(total);
    context->lengthHigh = static_cast<uint32_t>(total >> 32);

    BlockFunction blocks = Blocks();
    // First fill a block begun by an earlier piece.
    if (context->messageBlockIndex > 0) {
        // With 60 bytes waiting and 10 arriving, room is 4: four bytes complete the block, it is
        // hashed, and the other 6 are buffered below.
        size_t room = static_cast<size_t>(64 - context->messageBlockIndex);
        size_t take = length < room ? length : room;
        std::memcpy(context->messageBlock + context->messageBlockIndex, bytes, take);
        context->messageBlockIndex += static_cast<int>(take);
        bytes += take;
        length -= take;
        if (context->messageBlockIndex < 64) {
            return;
        }
        blocks(context->intermediateHash, context->messageBlock, 1);
        context->messageBlockIndex = 0;
    }
    // Whole blocks straight from the input, in one call and without a copy.
    size_t whole = length / 64;
    if (whole > 0) {
        blocks(context->intermediateHash, bytes, whole);
        bytes += whole * 64;
        length -= whole * 64;
    }
    // The buffer is empty at this point, so the tail of 1 to 63 bytes goes to its start.
    if (length > 0) {
        std::memcpy(context->messageBlock, bytes, length);
        context->messageBlockIndex = static_cast<int>(length);
    }
}

// Calling it again returns true without padding twice, which would alter the digest.
bool SHA1Result(SHA1Context* context) {
    if (context == nullptr || context->corrupted) {
        return false;
    }
    if (!context->computed) {
        SHA1PadMessage(context);
        // The message may hold secrets (salted request texts): do not keep it.
        std::memset(context->messageBlock, 0, sizeof context->messageBlock);
        context->lengthLow = 0;
        context->lengthHigh = 0;
        context->computed = true;
    }
    return true;
}

// Reads the hash words as they stand, so SHA1Result must have succeeded first. Digits are filled
// from the right, lowest four bits first: 0x67452301 puts '1' at digit 7 and '6' at digit 0.
std::string SHA1Text(const SHA1Context& context) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text(40, '0');
    for (int word = 0; word < 5; ++word) {
        uint32_t value = context.intermediateHash[word];
        for (int digit = 7; digit >= 0; --digit) {
            text[static_cast<size_t>(word * 8 + digit)] = kDigits[value & 0xF];
            value >>= 4;
        }
    }
    return text;
}

// Returns 40 uppercase digits, or an empty string when the input is refused, such as a null
// pointer with a non-zero length.
std::string SHA1Hex(const void* bytes, size_t length) {
    SHA1Context context;
    SHA1Reset(&context);
    SHA1Input(&context, static_cast<const uint8_t*>(bytes), length);
    if (!SHA1Result(&context)) {
        return std::string();
    }
    return SHA1Text(context);
}

// Passes the stored size, so zero bytes inside the string are hashed like others.
std::string SHA1Hex(const std::string& bytes) {
    return SHA1Hex(bytes.data(), bytes.size());
}
