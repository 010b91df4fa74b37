/*
 * Checks a number type that holds a mantissa and a unit, where each unit step stands for a factor
 * of 1000. Tables of inputs and expected pairs run through construction, assignment, comparison,
 * arithmetic, conversion and display text, with the two stored fields compared directly so that a
 * wrong split of the same value fails too. The arithmetic tests put each row through the binary
 * operator and the compound one, and both must agree. Display text is cached in the number under
 * the mantissa and unit it was made for, so the cache tests read and overwrite those fields. The
 * last test holds the float product to a slower logarithm formula kept here as the reference.
 */
#include "core/number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

// A plain pair for expected results. A Number would normalise its arguments, so (5000, 1) would
// turn into (5000000, 0) and hide the very step under test; Shape keeps what the table says.
struct Shape {
    int mantissa;
    int unit;
};

::testing::AssertionResult Is(const Number& n, Shape want) {
    // Compares the stored fields rather than using Number's own ==, so the arithmetic tests do not
    // depend on the operator that another test checks.
    if (n.mantissa == want.mantissa && n.unit == want.unit) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << n.mantissa << ", " << n.unit << "), want ("
                                         << want.mantissa << ", " << want.unit << ")";
}

// |mantissa| <= 9,999,999, and a raised unit has at least five digits.
bool IsCanonical(const Number& n) {
    // Widened before the sign is flipped, because the magnitude of INT_MIN does not fit in an int.
    long long m = n.mantissa < 0 ? -static_cast<long long>(n.mantissa) : n.mantissa;
    // Below 10000 a raised unit could still be lowered: (9999, 1) is the same value as (9999000,
    // 0), so only the second counts as canonical.
    return m <= 9999999 && (n.unit <= 0 || m >= 10000);
}

// The cache starts out already valid for zero: its key (0, 0) equals the value and its text is
// "0", so the first getString has nothing to format.
TEST(NumberTest, DefaultIsZeroWithZeroCache) {
    Number n;
    EXPECT_TRUE(Is(n, {0, 0}));
    EXPECT_EQ(n.cachedMantissa, 0);
    EXPECT_EQ(n.cachedUnit, 0);
    EXPECT_EQ(n.cachedText, "0");
    EXPECT_EQ(n.getString(), "0");
}

// Constructor arguments and the pair they must be stored as.
struct SetupCase {
    int mantissa;
    int unit;
    Shape want;
};

// Two moves bring a value into range. Over 9,999,999 the mantissa is divided by 1000 and the unit
// goes up, so (123456789, 2) becomes (123456, 3). Under 10000 with a unit above 0 it is multiplied
// by 1000 and the unit goes down, so (12, 3) becomes (12000, 2). Zero drops its unit, and the
// digits lost in a division are truncated toward zero.
TEST(NumberTest, ConstructionNormalises) {
    const SetupCase cases[] = {
        {10000000, 0, {10000, 1}},
        {9999999, 0, {9999999, 0}},
        {-10000000, 0, {-10000, 1}},
        {5000, 1, {5000000, 0}},
        {9999, 1, {9999000, 0}},
        {10000, 1, {10000, 1}},
        {0, 5, {0, 0}},
        {12, 3, {12000, 2}},
        {123456789, 2, {123456, 3}},
        {INT_MAX, 0, {2147483, 1}},
        {INT_MIN, 0, {-2147483, 1}},
        // No unit above INT_MAX: the mantissa holds at its largest.
        {INT_MAX, INT_MAX, {9999999, INT_MAX}},
        {INT_MIN, INT_MAX, {-9999999, INT_MAX}},
        // Units below 0 are left as given.
        {5, -2, {5, -2}},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mantissa) + ", " + std::to_string(c.unit));
        EXPECT_TRUE(Is(Number(c.mantissa, c.unit), c.want));
        // Only rows with unit 0 can also be written as a single int, so those go through the
        // one-argument constructor and int assignment as well.
        if (c.unit == 0) {
            EXPECT_TRUE(Is(Number(c.mantissa), c.want));
            // Starts from a different value, so an assignment that left the old fields in place
            // would show.
            Number assigned(7);
            assigned = c.mantissa;
            EXPECT_TRUE(Is(assigned, c.want));
        }
    }
}

// A long long may need several divisions: 1,000,000,000,000,000,000 is divided by 1000 four times
// and ends as (1000000, 4). LLONG_MIN is in the table because its magnitude has no positive long
// long.
TEST(NumberTest, AssignLongLongNormalises) {
    const struct {
        long long value;
        Shape want;
    } cases[] = {
        {0, {0, 0}},
        {9999999, {9999999, 0}},
        {10000000, {10000, 1}},
        {-12345678901LL, {-12345, 2}},
        {1000000000000000000LL, {1000000, 4}},
        {LLONG_MAX, {9223372, 4}},
        {LLONG_MIN, {-9223372, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Number n;
        n = c.value;
        EXPECT_TRUE(Is(n, c.want));
    }
}

// Two operands and how the first relates to the second. Only less and equal are stored; greater is
// what remains.
struct CompareCase {
    Number a;
    Number b;
    bool less;
    bool equal;
};

// Comparing the unit first works for positive values because they are canonical: the smallest
// value at unit 1 is 10000 thousands, or 10,000,000, just above the largest at unit 0, 9,999,999.
// The mantissa decides only between equal units.
TEST(NumberTest, ComparisonOrdersByUnitThenMantissa) {
    const CompareCase cases[] = {
        {Number(20000, 1), Number(9999999), false, false},
        {Number(9999999), Number(20000, 1), true, false},
        {Number(3), Number(3), false, true},
        {Number(3), Number(4), true, false},
        {Number(12345, 2), Number(12345, 2), false, true},
        {Number(12345, 2), Number(12346, 2), true, false},
        {Number(-5), Number(0), true, false},
        // Negative values follow the same rule: a larger unit is greater.
        {Number(-20000, 1), Number(5), false, false},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.a.getString() + " vs " + c.b.getString());
        // Exactly one of the three relations holds, so the six operators can be checked from two
        // flags.
        const bool greater = !c.less && !c.equal;
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        EXPECT_EQ(c.a <= c.b, c.less || c.equal);
        EXPECT_EQ(c.a > c.b, greater);
        EXPECT_EQ(c.a >= c.b, greater || c.equal);
    }
}

// The test is mantissa <= 0, not < 0, and the unit plays no part. Callers that need strictly
// negative values must rule out zero themselves.
TEST(NumberTest, IsMinusCountsZero) {
    EXPECT_TRUE(Number(0).IsMinus());
    EXPECT_TRUE(Number(-1).IsMinus());
    EXPECT_TRUE(Number(-20000, 3).IsMinus());
    EXPECT_FALSE(Number(1).IsMinus());
    EXPECT_FALSE(Number(20000, 3).IsMinus());
}

// Operands are Numbers and so already normalised; the result is a Shape so that its stored form is
// checked. Shared by addition, subtraction and multiplication.
struct BinaryCase {
    Number a;
    Number b;
    Shape want;
};

// The operand with the lower unit is divided down to the higher one before adding, and its
// remainder is lost: 12345 at unit 1 plus 3456 adds 3456 / 1000 = 3 and gives 12348. The sum is
// then normalised, so 9999999 + 1 moves up to (10000, 1). At unit INT_MAX there is no higher unit,
// and the mantissa stays at 9999999.
TEST(NumberTest, AdditionAlignsUnits) {
    const BinaryCase cases[] = {
        {Number(10000, 2), Number(500), {10000, 2}},  // the 500 is divided away
        {Number(500), Number(10000, 2), {10000, 2}},
        {Number(9999999), Number(1), {10000, 1}},
        {Number(10000, 1), Number(5), {10000, 1}},
        {Number(12345, 1), Number(3456), {12348, 1}},
        {Number(-5), Number(3), {-2, 0}},
        {Number(9999999, INT_MAX), Number(9999999, INT_MAX), {9999999, INT_MAX}},
    };
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE(c.a.getString() + " + " + c.b.getString());
        EXPECT_TRUE(Is(c.a + c.b, c.want));
        // Works on a copy, since the row's operands are const and the compound operator changes
        // its left side.
        Number compound = c.a;
        compound += c.b;
        EXPECT_TRUE(Is(compound, c.want));
    }
}

// Alignment is the same as for addition, but a difference can also shrink enough to move down a
// unit: (20000, 1) minus (15000, 1) leaves 5000 at unit 1, which is stored as (5000000, 0). Equal
// operands leave zero, and zero has unit 0.
TEST(NumberTest, SubtractionAlignsUnits) {
    const BinaryCase cases[] = {
        {Number(5), Number(8), {-3, 0}},
        {Number(10000, 1), Number(1000), {9999000, 0}},
        {Number(20000, 1), Number(15000, 1), {5000000, 0}},
        {Number(10000, 1), Number(10000, 1), {0, 0}},
        {Number(10000, 2), Number(500), {10000, 2}},
        {Number(-9999999, INT_MAX), Number(9999999, INT_MAX), {-9999999, INT_MAX}},
    };
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE(c.a.getString() + " - " + c.b.getString());
        EXPECT_TRUE(Is(c.a - c.b, c.want));
        Number compound = c.a;
        compound -= c.b;
        EXPECT_TRUE(Is(compound, c.want));
    }
}

// Mantissas multiply and units add. (12345, 1) times 4000 is 49,380,000 at unit 1, too large for a
// mantissa, so it is stored as (49380, 2). The unit sum needs its own limit: two units of 1 << 30
// add up to one more than INT_MAX, and the result holds at INT_MAX.
TEST(NumberTest, MultiplicationReducesRightOperandAndWidensProduct) {
    const BinaryCase cases[] = {
        {Number(5000000), Number(300), {1500000, 1}},
        // 9,989,999,001 leaves 32 bits: the product is formed in 64.
        {Number(9999999), Number(999), {9989999, 1}},
        {Number(-9999999), Number(999), {-9989999, 1}},
        {Number(5000000), Number(5000000), {25000, 3}},
        {Number(12345, 1), Number(4000), {49380, 2}},
        {Number(7), Number(-3000), {-21000, 0}},  // a negative right side is not reduced
        {Number(0), Number(12345, 4), {0, 0}},
        {Number(9999999, INT_MAX), Number(2), {9999999, INT_MAX}},
        {Number(9999999, 1 << 30), Number(9999999, 1 << 30), {9999999, INT_MAX}},
    };
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE(c.a.getString() + " * " + c.b.getString());
        EXPECT_TRUE(Is(c.a * c.b, c.want));
        Number compound = c.a;
        compound *= c.b;
        EXPECT_TRUE(Is(compound, c.want));
    }
}

// In the division test the same struct is used with factor as the divisor.
struct FloatCase {
    Number a;
    float factor;
    Shape want;
};

// Large factors are scaled down by 1000 with the unit raised in step: 1234 times 1000000 becomes
// 1234 times 1000 at unit 1, or (1234000, 1). The float result is truncated to int with
// saturation, NaN giving 0 and infinity giving INT_MAX, which normalises to (2147483, 1).
TEST(NumberTest, MultiplicationByFloat) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const FloatCase cases[] = {
        {Number(9999999), 2.5f, {24999, 1}},
        {Number(1000), 1.5f, {1500, 0}},
        {Number(100), 0.5f, {50, 0}},
        {Number(1000), -2.0f, {-2000, 0}},
        {Number(9999999), 1000.0f, {9999999, 1}},
        {Number(1234), 1000000.0f, {1234000, 1}},
        {Number(12345, 3), 2.0f, {24690, 3}},
        // Zero and negative mantissas count the digits of the magnitude.
        {Number(0), 5.0f, {0, 0}},
        {Number(0), 1e30f, {0, 0}},
        {Number(-9999999), 1000.0f, {-9999999, 1}},
        {Number(-1234), 1000000.0f, {-1234000, 1}},
        // Factors without a logarithm: the product converts with saturation.
        {Number(5), 0.0f, {0, 0}},
        {Number(5), nan, {0, 0}},
        {Number(5), inf, {2147483, 1}},
        {Number(-5), inf, {-2147483, 1}},
        {Number(9999999, INT_MAX), 1000.0f, {9999999, INT_MAX}},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.a.getString() + " * " + std::to_string(c.factor));
        EXPECT_TRUE(Is(c.a * c.factor, c.want));
        Number compound = c.a;
        compound *= c.factor;
        EXPECT_TRUE(Is(compound, c.want));
    }
}

// 9999999 times FLT_MAX is beyond what a float can hold, so the expected product cannot be
// computed directly. The magnitudes are compared as base 10 logarithms in double, where a product
// is a sum and each unit adds 3.
TEST(NumberTest, MultiplicationByHugeFactorStaysCanonical) {
    for (int m : {1, 999, 9999999, -9999999}) {
        for (float f : {1e10f, 1e20f, FLT_MAX, -FLT_MAX}) {
            Number n = Number(m) * f;
            EXPECT_TRUE(IsCanonical(n)) << m << " * " << f;
            // The product is negative exactly when one of the two signs is; no mantissa or factor
            // here is zero.
            EXPECT_EQ(n.mantissa < 0, (m < 0) != (f < 0));
            // About seven significant digits survive: compare magnitudes.
            double got = std::log10(std::fabs(static_cast<double>(n.mantissa))) + 3.0 * n.unit;
            double want = std::log10(std::fabs(static_cast<double>(m))) +
                          std::log10(std::fabs(static_cast<double>(f)));
            // A canonical mantissa at a raised unit has at least five digits, so dropping the rest
            // costs under one part in 10000, about 0.00004 in the logarithm. The tolerance of
            // 0.001 leaves room for that and for float rounding.
            EXPECT_NEAR(got, want, 1e-3) << m << " * " << f;
        }
    }
}

// Only the mantissa is divided, then the result is normalised: 10000 / 2 = 5000 at unit 1 becomes
// (5000000, 0). The quotient saturates at the int range before that step, so 9999999 / 0.001 gives
// INT_MAX and then (2147483, 1). 0 / 0 is NaN and converts to 0.
TEST(NumberTest, DivisionByFloat) {
    const float inf = std::numeric_limits<float>::infinity();
    const FloatCase cases[] = {
        {Number(10000, 1), 2.0f, {5000000, 0}},  // moves down a unit
        {Number(100), 3.0f, {33, 0}},
        {Number(-100), 3.0f, {-33, 0}},
        {Number(12345, 2), 0.5f, {24690, 2}},
        {Number(5), inf, {0, 0}},
        // A zero factor is the caller's concern, but stays defined.
        {Number(5), 0.0f, {2147483, 1}},
        {Number(-5), 0.0f, {-2147483, 1}},
        {Number(0), 0.0f, {0, 0}},
        {Number(9999999), 0.001f, {2147483, 1}},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.a.getString() + " / " + std::to_string(c.factor));
        EXPECT_TRUE(Is(c.a / c.factor, c.want));
        Number compound = c.a;
        compound /= c.factor;
        EXPECT_TRUE(Is(compound, c.want));
    }
}

// Whole percent, truncated and held between 0 and 100: 1 of 3 is 33, 5 of 4 is 100, and -3 of 4 is
// 0. A zero total gives 100 even for a zero value, so a caller cannot tell "nothing of nothing"
// from complete.
TEST(NumberTest, Percent) {
    const struct {
        Number value;
        Number total;
        int want;
    } cases[] = {
        {Number(5), Number(0), 100},
        {Number(0), Number(0), 100},
        {Number(12345, 3), Number(0), 100},
        {Number(3), Number(4), 75},
        {Number(1), Number(3), 33},
        {Number(5), Number(4), 100},
        {Number(0), Number(4), 0},
        {Number(-3), Number(4), 0},
        {Number(15000, 1), Number(30000, 1), 50},
        {Number(5000), Number(10000, 1), 0},
        {Number(10000, 1), Number(500), 100},  // the total aligns down to 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.getString() + " of " + c.total.getString());
        EXPECT_EQ(c.value.getPercent(c.total), c.want);
    }
}

// Unlike getPercent this ratio has no upper limit: 10000 at unit 2 over 500 gives 10000. Alignment
// can turn the smaller side into 0, and that side then counts as 1, which keeps the divisor
// nonzero and the share of a tiny value above zero.
TEST(NumberTest, FloatShare) {
    const struct {
        Number value;
        Number total;
        float want;
    } cases[] = {
        {Number(1), Number(4), 0.25f},
        {Number(5), Number(0), 5.0f},               // equal units: zero total divides by 1
        {Number(10000, 2), Number(500), 10000.0f},  // total aligned to 0 counts as 1
        {Number(500), Number(10000, 2), 0.0001f},   // value aligned to 0 counts as 1
        {Number(15000, 1), Number(30000, 1), 0.5f},
        {Number(5, -2), Number(0), 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.getString() + " of " + c.total.getString());
        EXPECT_FLOAT_EQ(c.value.CalFloatShare(c.total), c.want);
    }
}

// The mantissa is multiplied by 1000 per unit only while it has fewer than seven digits. The
// largest that still grows is 999999, giving 999,999,000, which fits in an int. Thus (10000, 2)
// stops at 10,000,000 with one unit left over, and getFullInt64 is the one to use for larger
// values.
TEST(NumberTest, FullInt) {
    const struct {
        Number value;
        int want;
    } cases[] = {
        {Number(0), 0},
        {Number(999), 999},
        {Number(9999999), 9999999},
        {Number(10000, 1), 10000000},
        {Number(123456, 1), 123456000},
        // Seven or more digits stop the growth: larger values come out too small.
        {Number(1234567, 1), 1234567},
        {Number(10000, 2), 10000000},
        {Number(10000, INT_MAX), 10000000},
        // Negative values count the digits of the magnitude.
        {Number(-999), -999},
        {Number(-10000, 1), -10000000},
        {Number(-123456, 1), -123456000},
        {Number(-1234567, 1), -1234567},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.getString());
        EXPECT_EQ(c.value.getFullInt(), c.want);
    }
}

// (9223372, 4) is the largest canonical value at unit 4 that still fits: 9,223,372 followed by
// twelve zeros is just under LLONG_MAX. One unit more saturates toward the sign of the mantissa,
// and a unit of INT_MAX must saturate too.
TEST(NumberTest, FullInt64SaturatesBeyondRange) {
    const struct {
        Number value;
        long long want;
    } cases[] = {
        {Number(0), 0},
        {Number(-42), -42},
        {Number(10000, 1), 10000000LL},
        {Number(1234567, 2), 1234567000000LL},
        {Number(9223372, 4), 9223372000000000000LL},
        {Number(9999999, 5), LLONG_MAX},
        {Number(-9999999, 5), LLONG_MIN},
        {Number(9999999, INT_MAX), LLONG_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.getString());
        EXPECT_EQ(c.value.getFullInt64(), c.want);
    }
}

// A magnitude of 100000 or more is shown divided by 1000, with the suffix one step further on:
// 1234567 shows as 1,234 with "a". Suffix 0 is empty, 1 to 26 are a to z, 27 to 52 A to Z, 53 to
// 78 aa to zz, 79 to 104 AA to ZZ, and 105 to 120 single signs. Hence (100000, 120) needs step 121
// and shows "?".
TEST(NumberTest, DisplayText) {
    const struct {
        Number value;
        const char* want;
    } cases[] = {
        {Number(0), "0"},
        {Number(999), "999"},
        {Number(1000), "1,000"},
        {Number(12345), "12,345"},
        {Number(99999), "99,999"},
        {Number(100000), "100a"},
        {Number(123456), "123a"},
        {Number(1234567), "1,234a"},
        {Number(9999999), "9,999a"},
        {Number(10000000), "10,000a"},
        {Number(100000, 1), "100b"},
        {Number(12345, 26), "12,345z"},
        {Number(100000, 26), "100A"},
        {Number(12345, 27), "12,345A"},
        {Number(12345, 52), "12,345Z"},
        {Number(12345, 53), "12,345aa"},
        {Number(12345, 78), "12,345zz"},
        {Number(12345, 79), "12,345AA"},
        {Number(12345, 104), "12,345ZZ"},
        {Number(12345, 105), "12,345!"},
        {Number(12345, 110), "12,345^"},
        {Number(12345, 120), "12,345>"},
        // Beyond the table.
        {Number(100000, 120), "100?"},
        {Number(12345, 121), "12,345?"},
        {Number(9999999, INT_MAX), "9,999?"},
        // The sign comes before the digits of the magnitude.
        {Number(-1), "-1"},
        {Number(-123), "-123"},
        {Number(-1234), "-1,234"},
        {Number(-99999), "-99,999"},
        {Number(-100000), "-100a"},
        {Number(-1234567), "-1,234a"},
        {Number(-12345, 1), "-12,345a"},
        {Number(-9999999, INT_MAX), "-9,999?"},
        {Number(5, -2), "5"},
    };
    for (const auto& c : cases) {
        // Traces the raw fields because getString is what is being tested here.
        SCOPED_TRACE(std::to_string(c.value.mantissa) + ", " + std::to_string(c.value.unit));
        EXPECT_EQ(c.value.getString(), c.want);
    }
}

// The text is reused as long as mantissa and unit equal the cached pair. Putting a false text into
// the cache makes reuse visible: if it comes back, nothing was formatted.
TEST(NumberTest, DisplayTextComesFromCacheWhileValueIsUnchanged) {
    Number n(1234);
    EXPECT_EQ(n.getString(), "1,234");
    EXPECT_EQ(n.cachedMantissa, 1234);
    EXPECT_EQ(n.cachedUnit, 0);
    EXPECT_EQ(n.cachedText, "1,234");

    // An unchanged value is not formatted again.
    n.cachedText = "cached";
    EXPECT_EQ(n.getString(), "cached");

    // Copies carry the cache.
    Number copy(n);
    EXPECT_EQ(copy.getString(), "cached");
    Number assigned;
    assigned = n;
    EXPECT_EQ(assigned.getString(), "cached");

    // Any change of value makes a fresh text.
    n += 1;
    // The sum is 1235, which no longer matches the cached key of 1234, so the planted text is
    // dropped.
    EXPECT_EQ(n.getString(), "1,235");
    n = 1234;
    EXPECT_EQ(n.getString(), "1,234");
    n = 5000000000LL;
    EXPECT_EQ(n.getString(), "5,000b");
    Number moved(12345, 1);
    // Fills the cache for (12345, 1) so that the next change leaves an old text behind.
    moved.getString();
    // Writes the field directly, past any operator. The mantissa stays the same, so a cache keyed
    // on the mantissa alone would still return the text for unit 1.
    moved.unit = 2;
    EXPECT_EQ(moved.getString(), "12,345b");
}

TEST(NumberTest, ConstructedValuesStartFromZeroCache) {
    // The initial cache is keyed (0, 0): a zero shows "0" and anything else
    // formats on first use.
    Number zero(0, 7);
    // The constructor turned (0, 7) into (0, 0), so the value matches the initial key and "0" is
    // right without formatting.
    EXPECT_EQ(zero.cachedText, "0");
    EXPECT_EQ(zero.getString(), "0");
    Number big(12345, 7);
    // Construction does not format: the cached text is still "0" although the value is not zero.
    // Read the text through getString, never from the field.
    EXPECT_EQ(big.cachedText, "0");
    EXPECT_EQ(big.getString(), "12,345g");
}

}  // namespace

namespace {

// The float multiply exactly as written, with the logarithm on every digit
// count, to hold the counted shortcut to it.
Number ReferenceFloatProduct(Number n, float f) {
    // Works on its own copy of the unit and raises it once per division of the factor, so mantissa
    // times factor times 1000 to the unit stays the same apart from rounding.
    int unit = n.unit;
    while (true) {
        // A digit count taken in float, including its rounding: the logarithm of 9999999 rounds to
        // 7.0, so that mantissa counts as eight digits, not seven. The shortcut has to give the
        // same answer at such edges. It needs a mantissa above 0, which the test below supplies.
        int d1 = static_cast<int>(std::log10(static_cast<float>(n.mantissa)) + 1.0f);
        int d2 = static_cast<int>(std::log10(f) + 1.0f);
        // For 9999999 and 33000000 the counts are 8 + 8, then 8 + 5, then 8 + 2, and only after
        // the third division, with the factor near 0.033, does the sum fall below 10.
        if (d1 + d2 < 10) {
            break;
        }
        f /= 1000.0f;
        ++unit;
        if (f == 0.0f) {
            f = 1.0f;
        }
    }
    // Truncates the product to int first; the constructor then brings the pair into canonical
    // form.
    return Number(static_cast<int>(static_cast<float>(n.mantissa) * f), unit);
}

// Digit counts change only at powers of ten, so that is where a shortcut would differ from the
// logarithm. The factors likewise sit at and just beside their own powers of ten.
TEST(NumberTest, FloatProductMatchesTheLogarithmFormulaNearEveryDigitBoundary) {
    const float factors[] = {0.5f,   0.9999f, 1.0f,    1.07f,   9.9999f,  10.0f,  99.99f,
                             100.0f, 999.5f,  1000.0f, 1234.5f, 99999.9f, 1.0e6f, 3.3e7f};
    std::vector<int> mantissas;
    for (long long power = 1; power <= 10000000; power *= 10) {
        for (long long m = power - 2500; m <= power + 2500; ++m) {
            // The windows around small powers reach below 1 and the last one reaches past
            // 9,999,999; those values are left out. Windows near 1, 10 and 100 overlap, which only
            // repeats some checks.
            if (m >= 1 && m <= 9999999) {
                mantissas.push_back(static_cast<int>(m));
            }
        }
    }
    // A coarse sweep over the whole range, in case the two differ away from the boundaries.
    for (int m = 1; m <= 9999999; m += 997) {
        mantissas.push_back(m);
    }
    for (float f : factors) {
        for (int m : mantissas) {
            Number n(m);
            Number got = n * f;
            Number want = ReferenceFloatProduct(n, f);
            // ASSERT ends the test at the first difference, which keeps a systematic mismatch from
            // printing thousands of failures.
            ASSERT_TRUE(Is(got, {want.mantissa, want.unit})) << m << " x " << f;
        }
    }
}

}  // namespace
