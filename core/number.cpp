#include "core/number.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

constexpr long long kMaxMantissa = 9999999;
constexpr long long kMinRaisedMantissa = 9999;  // at or below this a raised unit steps down
constexpr int kSuffixCount = 120;

bool MagnitudeAbove(long long value, long long limit) {
    return value > limit || value < -limit;
}

long long Magnitude(long long value) {
    return value < 0 ? -value : value;
}

// Float to int as the phones' hardware converts: out-of-range values saturate
// and NaN gives 0. Plain conversion of those is undefined.
int SaturatingInt(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483648.0f) {
        return INT_MAX;
    }
    if (value < -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

int DecimalDigits(long long magnitude) {
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

// Digit count of a mantissa for the float multiply: the logarithm for
// positive values, the magnitude's digits otherwise (0 has one digit).
// The float formula as written: the integer part of log10(value) + 1.
int LogDigits(float value) {
    return static_cast<int>(std::log10(value) + 1.0f);
}

constexpr long long kPowersOfTen[] = {1LL,         10LL,         100LL,        1000LL,
                                      10000LL,     100000LL,     1000000LL,    10000000LL,
                                      100000000LL, 1000000000LL, 10000000000LL};

// Whether a value lies so close to a power of ten that the float logarithm's
// rounding can move it across the digit boundary. Elsewhere the formula gives
// the exact digit count, which is far cheaper to count (prices walk hundreds
// of float products per level).
bool NearPowerOfTen(long long value, int digits) {
    const long long low = kPowersOfTen[digits - 1];
    const long long high = kPowersOfTen[digits];
    return value - low <= low / 10000 + 16 || high - value <= high / 10000 + 16;
}

int MantissaDigits(int mantissa) {
    if (mantissa > 0) {
        const int exact = DecimalDigits(mantissa);
        if (!NearPowerOfTen(mantissa, exact)) {
            return exact;
        }
        return LogDigits(static_cast<float>(mantissa));
    }
    return DecimalDigits(Magnitude(mantissa));
}

// Digit count of a finite factor's integer part; 0 for a zero factor.
int FactorDigits(float factor) {
    float magnitude = std::fabs(factor);
    if (magnitude == 0.0f) {
        return 0;
    }
    // Between 0.0101 and 0.9999 the formula is 0; from 1.0001 up to nine
    // digits it is the integer part's digit count, except near a power of ten.
    if (magnitude > 0.0101f && magnitude < 0.9999f) {
        return 0;
    }
    if (magnitude > 1.0001f && magnitude < 999999999.0f) {
        const long long whole = static_cast<long long>(magnitude);
        const int exact = DecimalDigits(whole);
        const double low = static_cast<double>(kPowersOfTen[exact - 1]);
        const double high = static_cast<double>(kPowersOfTen[exact]);
        if (magnitude - low > low * 1e-4 && high - magnitude > high * 1e-4) {
            return exact;
        }
    }
    return LogDigits(magnitude);
}

const std::array<std::string, kSuffixCount + 1>& Suffixes() {
    // Built once; function-local statics are initialised thread-safely.
    static const std::array<std::string, kSuffixCount + 1> table = [] {
        std::array<std::string, kSuffixCount + 1> t;
        int u = 1;
        for (char c = 'a'; c <= 'z'; ++c) {
            t[u++] = std::string(1, c);
        }
        for (char c = 'A'; c <= 'Z'; ++c) {
            t[u++] = std::string(1, c);
        }
        for (char c = 'a'; c <= 'z'; ++c) {
            t[u++] = std::string(2, c);
        }
        for (char c = 'A'; c <= 'Z'; ++c) {
            t[u++] = std::string(2, c);
        }
        for (const char* s = "!@#$%^&*()-+|~<>"; *s != '\0'; ++s) {
            t[u++] = std::string(1, *s);
        }
        return t;
    }();
    return table;
}

// Builds a normalised value from a wide mantissa and unit. Results beyond the
// largest unit saturate at (+/-9,999,999, INT_MAX); results below the smallest
// unit are zero.
Number MakeNumber(long long mantissa, long long unit) {
    while (MagnitudeAbove(mantissa, kMaxMantissa)) {
        mantissa /= 1000;
        ++unit;
    }
    if (unit > INT_MAX) {
        mantissa = mantissa < 0 ? -kMaxMantissa : kMaxMantissa;
        unit = INT_MAX;
    } else if (unit < INT_MIN) {
        mantissa = 0;
        unit = 0;
    }
    return Number(static_cast<int>(mantissa), static_cast<int>(unit));
}

// Brings two mantissas to a common unit: the side with the smaller unit (the
// right one on a tie) is divided down. Returns which side was divided down.
struct Aligned {
    long long left;
    long long right;
    long long unit;
    bool leftDivided;
};

Aligned Align(const Number& a, const Number& b) {
    Aligned r{a.mantissa, b.mantissa, 0, false};
    long long low = a.unit;
    long long high = b.unit;
    long long* lowMantissa = &r.left;
    if (a.unit >= b.unit) {
        low = b.unit;
        high = a.unit;
        lowMantissa = &r.right;
    } else {
        r.leftDivided = true;
    }
    while (low < high) {
        if (*lowMantissa == 0) {
            // Nothing left to divide: skip the remaining steps at once.
            low = high;
            break;
        }
        *lowMantissa /= 1000;
        ++low;
    }
    r.unit = high;
    return r;
}

}  // namespace

Number::Number() : mantissa(0), unit(0), cachedMantissa(0), cachedUnit(0), cachedText("0") {}

Number::Number(int value)
    : mantissa(value), unit(0), cachedMantissa(0), cachedUnit(0), cachedText("0") {
    Setup();
}

Number::Number(int mantissa, int unit)
    : mantissa(mantissa), unit(unit), cachedMantissa(0), cachedUnit(0), cachedText("0") {
    Setup();
}

Number& Number::operator=(int value) {
    mantissa = value;
    unit = 0;
    Setup();
    return *this;
}

Number& Number::operator=(long long value) {
    int u = 0;
    while (MagnitudeAbove(value, kMaxMantissa)) {
        ++u;
        value /= 1000;
    }
    while (u > 0 && !MagnitudeAbove(value, kMinRaisedMantissa)) {
        --u;
        value *= 1000;
    }
    mantissa = static_cast<int>(value);
    unit = u;
    Setup();
    return *this;
}

void Number::Setup() {
    while (MagnitudeAbove(mantissa, kMaxMantissa)) {
        if (unit == INT_MAX) {
            // No larger unit exists: hold the largest mantissa.
            mantissa = mantissa < 0 ? -kMaxMantissa : kMaxMantissa;
            break;
        }
        mantissa /= 1000;
        ++unit;
    }
    if (mantissa == 0 && unit > 0) {
        unit = 0;  // what the loop below reaches, without a step per unit
    }
    while (unit > 0 && !MagnitudeAbove(mantissa, kMinRaisedMantissa)) {
        mantissa *= 1000;
        --unit;
    }
}

bool Number::operator==(Number other) const {
    return mantissa == other.mantissa && unit == other.unit;
}

bool Number::operator!=(Number other) const {
    return !(*this == other);
}

bool Number::operator<(Number other) const {
    if (unit != other.unit) {
        return unit < other.unit;
    }
    return mantissa < other.mantissa;
}

bool Number::operator<=(Number other) const {
    if (unit != other.unit) {
        return unit < other.unit;
    }
    return mantissa <= other.mantissa;
}

bool Number::operator>(Number other) const {
    if (unit != other.unit) {
        return unit > other.unit;
    }
    return mantissa > other.mantissa;
}

bool Number::operator>=(Number other) const {
    if (unit != other.unit) {
        return unit > other.unit;
    }
    return mantissa >= other.mantissa;
}

bool Number::IsMinus() const {
    return mantissa <= 0;
}

Number Number::operator+(Number other) const {
    Aligned a = Align(*this, other);
    // A fresh value: the left operand's cached text is of no use to it.
    return MakeNumber(a.left + a.right, a.unit);
}

Number& Number::operator+=(Number other) {
    const Number value = *this + other;
    mantissa = value.mantissa;
    unit = value.unit;
    return *this;
}

Number Number::operator-(Number other) const {
    Aligned a = Align(*this, other);
    // A fresh value: the left operand's cached text is of no use to it.
    return MakeNumber(a.left - a.right, a.unit);
}

Number& Number::operator-=(Number other) {
    const Number value = *this - other;
    mantissa = value.mantissa;
    unit = value.unit;
    return *this;
}

Number Number::operator*(Number other) const {
    long long rightMantissa = other.mantissa;
    long long rightUnit = other.unit;
    while (rightMantissa >= 1000) {
        rightMantissa /= 1000;
        ++rightUnit;
    }
    // Formed in 64 bits: millions times hundreds leaves the 32-bit range.
    Number product = MakeNumber(static_cast<long long>(mantissa) * rightMantissa,
                                static_cast<long long>(unit) + rightUnit);
    return product;
}

Number& Number::operator*=(Number other) {
    const Number value = *this * other;
    mantissa = value.mantissa;
    unit = value.unit;
    return *this;
}

Number Number::operator*(float factor) const {
    long long u = unit;
    if (std::isfinite(factor)) {
        const int mantissaDigits = MantissaDigits(mantissa);
        // Scale the factor down until the product fits in a mantissa.
        while (mantissaDigits + FactorDigits(factor) >= 10) {
            factor /= 1000.0f;
            ++u;
            if (factor == 0.0f) {
                factor = 1.0f;
            }
        }
    }
    Number product = MakeNumber(SaturatingInt(static_cast<float>(mantissa) * factor), u);
    return product;
}

Number& Number::operator*=(float factor) {
    const Number value = *this * factor;
    mantissa = value.mantissa;
    unit = value.unit;
    return *this;
}

Number Number::operator/(float factor) const {
    Number result = *this;
    result.mantissa = SaturatingInt(static_cast<float>(mantissa) / factor);
    result.Setup();
    return result;
}

Number& Number::operator/=(float factor) {
    *this = *this / factor;
    return *this;
}

int Number::getPercent(Number total) const {
    Aligned a = Align(*this, total);
    if (a.right == 0) {
        return 100;
    }
    float x = static_cast<float>(a.left) / static_cast<float>(a.right) * 100.0f;
    if (!(x > 0.0f)) {
        return 0;
    }
    return static_cast<int>(std::fmin(x, 100.0f));
}

float Number::CalFloatShare(Number total) const {
    Aligned a = Align(*this, total);
    // The divided-down side never divides by zero: it counts as 1.
    if (a.leftDivided) {
        if (a.left == 0) {
            a.left = 1;
        }
    } else if (a.right == 0) {
        a.right = 1;
    }
    if (a.right == 0) {
        // Only a value with a unit below 0 can get here; keep the share finite.
        a.right = 1;
    }
    return static_cast<float>(a.left) / static_cast<float>(a.right);
}

int Number::getFullInt() const {
    int value = mantissa;
    for (int step = 0; step < unit; ++step) {
        if (value == 0) {
            break;
        }
        int digits = value > 0 ? static_cast<int>(std::log10(static_cast<double>(value)) + 1)
                               : DecimalDigits(Magnitude(value));
        if (digits > 6) {
            break;
        }
        value *= 1000;
    }
    return value;
}

long long Number::getFullInt64() const {
    long long value = mantissa;
    for (int step = 0; step < unit && value != 0; ++step) {
        if (value > LLONG_MAX / 1000) {
            return LLONG_MAX;
        }
        if (value < LLONG_MIN / 1000) {
            return LLONG_MIN;
        }
        value *= 1000;
    }
    return value;
}

std::string Number::getString() const {
    if (mantissa == cachedMantissa && unit == cachedUnit) {
        return cachedText;
    }
    cachedMantissa = mantissa;
    cachedUnit = unit;

    long long m = Magnitude(mantissa);
    long long u = unit;
    if (m >= 100000) {
        m /= 1000;
        ++u;
    }
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", m);
    std::string text = mantissa < 0 ? "-" : "";
    std::string body = digits;
    if (body.size() >= 4) {
        body.insert(body.size() - 3, ",");
    }
    text += body;
    if (u >= 1) {
        text += u <= kSuffixCount ? Suffixes()[static_cast<size_t>(u)] : std::string("?");
    }
    cachedText = text;
    return cachedText;
}
