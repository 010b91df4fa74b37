#pragma once
// The program's own SHA-1 digest (FIPS 180-1). Digests travel as text: the
// five hash words as "%08X" each, 40 upper-case hexadecimal digits.
#include <cstddef>
#include <cstdint>
#include <string>

struct SHA1Context {
    uint32_t intermediateHash[5];  // the digest once computed
    uint32_t lengthLow;            // message length in bits, low half
    uint32_t lengthHigh;           // message length in bits, high half
    uint8_t messageBlock[64];
    int messageBlockIndex;
    bool computed;
    bool corrupted;
};

// Starts a computation.
void SHA1Reset(SHA1Context* context);

// Feeds `length` bytes. Input after the result was computed, or input that
// makes the bit count exceed 64 bits, marks the context corrupted and is
// ignored.
void SHA1Input(SHA1Context* context, const uint8_t* bytes, size_t length);

// Pads and finishes the computation on the first call; later calls give the
// same digest. False when the context is corrupted.
bool SHA1Result(SHA1Context* context);

// The 40-digit text of a finished context's digest.
std::string SHA1Text(const SHA1Context& context);

// The digest text of every byte of `bytes`; empty when it cannot be computed.
std::string SHA1Hex(const std::string& bytes);
