// Builds numbers from integers and a float of the input and runs every
// operation, checking the canonical shape and the display text after each.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/number.h"

namespace {

// Calls abort itself instead of using assert, so a check also works in builds with NDEBUG. The
// do-while makes the macro one statement, usable in an unbraced if.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

// Hands out the input from front to back, so the order of the Take calls defines the layout of a
// corpus file.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Missing bytes read as zero so every input is usable.
    template <typename T>
    T Take() {
        // With two bytes left, a four-byte Take copies those two and leaves the others zero.
        // Copying through memcpy also avoids reading the input at an unaligned address.
        unsigned char bytes[sizeof(T)] = {};
        size_t n = size_ < sizeof(T) ? size_ : sizeof(T);
        std::memcpy(bytes, data_, n);
        data_ += n;
        size_ -= n;
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

// Widened before negating, because the smallest int has no positive counterpart in int.
long long Magnitude(int v) {
    return v < 0 ? -static_cast<long long>(v) : v;
}

// The canonical shape: at most seven digits, and a number with a positive unit has at least five.
// A mantissa of 5000 with unit 1 fails.
void CheckShape(const Number& n) {
    long long m = Magnitude(n.mantissa);
    FUZZ_CHECK(m <= 9999999);
    FUZZ_CHECK(n.unit <= 0 || m >= 10000);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Accepts no suffix, "?", one listed character or one letter doubled: "aa" passes, "ab" does not.
bool IsSuffix(const std::string& s) {
    if (s.empty() || s == "?") {
        return true;
    }
    if (s.size() == 1) {
        return std::strchr("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!@#$%^&*()-+|~<>",
                           s[0]) != nullptr;
    }
    return s.size() == 2 && s[0] == s[1] &&
           ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'));
}

// "-"? then 1-3 digits, then optionally "," and three digits, then a suffix.
void CheckText(const Number& n) {
    const std::string text = n.getString();
    FUZZ_CHECK(n.getString() == text);
    Number fresh = n;
    // Makes the cached mantissa differ from the real one, which forces the text to be built anew.
    // The largest int steps down instead of up to avoid overflow.
    fresh.cachedMantissa = n.mantissa + (n.mantissa == INT32_MAX ? -1 : 1);
    FUZZ_CHECK(fresh.getString() == text);

    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        FUZZ_CHECK(n.mantissa < 0);
        ++i;
    }
    size_t lead = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++lead;
    }
    FUZZ_CHECK(lead >= 1 && lead <= 3);
    if (i < text.size() && text[i] == ',') {
        ++i;
        for (int k = 0; k < 3; ++k) {
            FUZZ_CHECK(i < text.size() && IsDigit(text[i]));
            ++i;
        }
    }
    // For "-12,345a" the sign, two leading digits and the comma group are consumed, leaving "a" as
    // the suffix.
    FUZZ_CHECK(IsSuffix(text.substr(i)));
    const bool hasSuffix = i < text.size();
    // Between the two cases, a number without a positive unit and of 100000 or more may be shown
    // either way.
    if (n.unit >= 1) {
        FUZZ_CHECK(hasSuffix);
    } else if (Magnitude(n.mantissa) < 100000) {
        FUZZ_CHECK(!hasSuffix);
    }
}

void CheckAll(const Number& n) {
    CheckShape(n);
    CheckText(n);
    // Negative units are left out of the expansion. Comparing signs catches an expansion that
    // wraps around.
    if (n.unit >= 0) {
        long long full = n.getFullInt64();
        FUZZ_CHECK((full < 0) == (n.mantissa < 0));
        FUZZ_CHECK((full == 0) == (n.mantissa == 0));
        int small = n.getFullInt();
        FUZZ_CHECK((small < 0) == (n.mantissa < 0));
    }
}

void CheckOrder(const Number& a, const Number& b) {
    // Each comparison counts as 0 or 1, so exactly one of the three must hold.
    int relations = (a < b) + (a == b) + (a > b);
    FUZZ_CHECK(relations == 1);
    FUZZ_CHECK((a <= b) == (a < b || a == b));
    FUZZ_CHECK((a >= b) == (a > b || a == b));
    FUZZ_CHECK((a != b) == !(a == b));
    FUZZ_CHECK((a < b) == (b > a));
}

// Each compound operator must agree with its binary form. The float comes from raw bits, so zero,
// infinity and NaN reach the operators too.
void RunPair(const Number& a, const Number& b, float f) {
    CheckOrder(a, b);
    Number sum = a + b;
    CheckAll(sum);
    FUZZ_CHECK(sum == b + a);
    Number compound = a;
    compound += b;
    FUZZ_CHECK(compound == sum);

    Number difference = a - b;
    CheckAll(difference);
    compound = a;
    compound -= b;
    FUZZ_CHECK(compound == difference);

    Number product = a * b;
    CheckAll(product);
    compound = a;
    compound *= b;
    FUZZ_CHECK(compound == product);

    Number scaled = a * f;
    CheckAll(scaled);
    compound = a;
    compound *= f;
    FUZZ_CHECK(compound == scaled);

    Number divided = a / f;
    CheckAll(divided);
    compound = a;
    compound /= f;
    FUZZ_CHECK(compound == divided);

    int percent = a.getPercent(b);
    FUZZ_CHECK(percent >= 0 && percent <= 100);
    // Volatile keeps the result in use; the call just has to return.
    volatile float share = a.CalFloatShare(b);
    (void)share;
}

}  // namespace

// A full input is 28 bytes: four ints, a float and a 64-bit integer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    const int m1 = in.Take<int32_t>();
    const int u1 = in.Take<int32_t>();
    const int m2 = in.Take<int32_t>();
    const int u2 = in.Take<int32_t>();
    const float f = in.Take<float>();
    const long long wide = in.Take<int64_t>();

    Number a(m1, u1);
    Number b(m2, u2);
    Number c(m1);
    Number d;
    d = wide;
    Number e;
    e = m2;
    const Number values[] = {a, b, c, d, e, Number()};
    for (const Number& n : values) {
        CheckAll(n);
    }
    // Every ordered pair is run, including each value with itself, so both operand orders are
    // covered.
    for (const Number& x : values) {
        for (const Number& y : values) {
            RunPair(x, y, f);
        }
    }
    return 0;
}
