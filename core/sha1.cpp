#include "core/sha1.h"

#include <cstdio>
#include <cstring>

namespace {

uint32_t RotateLeft(uint32_t word, int bits) {
    return (word << bits) | (word >> (32 - bits));
}

void SHA1ProcessMessageBlock(SHA1Context* context, const uint8_t* block) {
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        w[t] = static_cast<uint32_t>(block[t * 4]) << 24 |
               static_cast<uint32_t>(block[t * 4 + 1]) << 16 |
               static_cast<uint32_t>(block[t * 4 + 2]) << 8 |
               static_cast<uint32_t>(block[t * 4 + 3]);
    }
    for (int t = 16; t < 80; ++t) {
        w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    }

    uint32_t a = context->intermediateHash[0];
    uint32_t b = context->intermediateHash[1];
    uint32_t c = context->intermediateHash[2];
    uint32_t d = context->intermediateHash[3];
    uint32_t e = context->intermediateHash[4];
    // One loop per stage keeps the round function free of branches.
    auto round = [&](uint32_t f, uint32_t k, uint32_t word) {
        uint32_t temp = RotateLeft(a, 5) + f + e + word + k;
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = temp;
    };
    for (int t = 0; t < 20; ++t) {
        round((b & c) | (~b & d), 0x5A827999u, w[t]);
    }
    for (int t = 20; t < 40; ++t) {
        round(b ^ c ^ d, 0x6ED9EBA1u, w[t]);
    }
    for (int t = 40; t < 60; ++t) {
        round((b & c) | (b & d) | (c & d), 0x8F1BBCDCu, w[t]);
    }
    for (int t = 60; t < 80; ++t) {
        round(b ^ c ^ d, 0xCA62C1D6u, w[t]);
    }
    context->intermediateHash[0] += a;
    context->intermediateHash[1] += b;
    context->intermediateHash[2] += c;
    context->intermediateHash[3] += d;
    context->intermediateHash[4] += e;
}

// Appends the 1 bit, zeros and the 64-bit bit count, using a second block when
// fewer than 8 bytes remain after the 1 bit.
void SHA1PadMessage(SHA1Context* context) {
    uint8_t* block = context->messageBlock;
    int index = context->messageBlockIndex;
    block[index++] = 0x80;
    if (index > 56) {
        std::memset(block + index, 0, static_cast<size_t>(64 - index));
        SHA1ProcessMessageBlock(context, block);
        index = 0;
    }
    std::memset(block + index, 0, static_cast<size_t>(56 - index));
    const uint32_t high = context->lengthHigh;
    const uint32_t low = context->lengthLow;
    for (int i = 0; i < 4; ++i) {
        block[56 + i] = static_cast<uint8_t>(high >> (24 - 8 * i));
        block[60 + i] = static_cast<uint8_t>(low >> (24 - 8 * i));
    }
    SHA1ProcessMessageBlock(context, block);
    context->messageBlockIndex = 0;
}

}  // namespace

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

void SHA1Input(SHA1Context* context, const uint8_t* bytes, size_t length) {
    if (context == nullptr || length == 0) {
        return;
    }
    if (bytes == nullptr || context->computed || context->corrupted) {
        context->corrupted = true;
        return;
    }
    // The bit count must stay within 64 bits.
    const uint64_t bits = static_cast<uint64_t>(context->lengthHigh) << 32 | context->lengthLow;
    if (length > (UINT64_MAX - bits) / 8) {
        context->corrupted = true;
        return;
    }
    const uint64_t total = bits + static_cast<uint64_t>(length) * 8;
    context->lengthLow = static_cast<uint32_t>(total);
    context->lengthHigh = static_cast<uint32_t>(total >> 32);

    while (length > 0) {
        if (context->messageBlockIndex == 0 && length >= 64) {
            // Whole blocks straight from the input, without a copy.
            SHA1ProcessMessageBlock(context, bytes);
            bytes += 64;
            length -= 64;
            continue;
        }
        size_t room = static_cast<size_t>(64 - context->messageBlockIndex);
        size_t take = length < room ? length : room;
        std::memcpy(context->messageBlock + context->messageBlockIndex, bytes, take);
        context->messageBlockIndex += static_cast<int>(take);
        bytes += take;
        length -= take;
        if (context->messageBlockIndex == 64) {
            SHA1ProcessMessageBlock(context, context->messageBlock);
            context->messageBlockIndex = 0;
        }
    }
}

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

std::string SHA1Text(const SHA1Context& context) {
    char text[41];
    std::snprintf(text, sizeof text, "%08X%08X%08X%08X%08X",
                  static_cast<unsigned>(context.intermediateHash[0]),
                  static_cast<unsigned>(context.intermediateHash[1]),
                  static_cast<unsigned>(context.intermediateHash[2]),
                  static_cast<unsigned>(context.intermediateHash[3]),
                  static_cast<unsigned>(context.intermediateHash[4]));
    return text;
}

std::string SHA1Hex(const std::string& bytes) {
    SHA1Context context;
    SHA1Reset(&context);
    SHA1Input(&context, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!SHA1Result(&context)) {
        return std::string();
    }
    return SHA1Text(context);
}
