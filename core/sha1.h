#pragma once
// The program's own SHA-1 digest (FIPS 180-1). Digests travel as text: the
// five hash words as "%08X" each, 40 upper-case hexadecimal digits.
//
// Whole blocks are processed with the processor's SHA instructions when a
// run-time check finds them (x86 SHA extensions), else by the portable code;
// both give the same digests. Safe to call from any thread.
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
std::string SHA1Hex(const void* bytes, size_t length);

// Whether this processor has the SHA instructions the fast path uses.
bool SHA1HardwareAvailable();
// True: every digest from now on takes the portable path, also where the
// instructions exist (tests compare the two; benchmarks time each).
void SHA1ForcePortable(bool portable);
// Whether digests currently take the hardware path.
bool SHA1UsesHardware();
