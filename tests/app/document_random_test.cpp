// Random ranges on a scripted source.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/document.h"
#include "app_fixture.h"

namespace {

class DocumentRandom : public apptest::AppTest {
protected:
    // The source answers these values in turn, then starts again.
    void Script(std::vector<int> values) {
        values_ = std::move(values);
        next_ = 0;
        doc().SetRandomGenerator([this] { return values_[next_++ % values_.size()]; });
    }
    std::vector<int> values_;
    size_t next_ = 0;
};

TEST_F(DocumentRandom, IntRangesFollowTheModuloRule) {
    struct Case {
        int a, b;
        int value;
        int expected;
    };
    const Case cases[] = {
        {0, 1, 0, 0},
        {0, 1, 12345, 0},  // Random(0, 1) is always 0
        {3, 7, 0, 3},
        {3, 7, 3, 6},
        {3, 7, 4, 3},
        {3, 7, 2147483647, 6},
        {5, 5, 99, 5},  // equal bounds give a
        {-5, 6, 0, -5},
        {-5, 6, 10, 5},
        {-5, 6, 11, -5},
        {-100, -70, 29, -71},
        {260, 500, 239, 499},
        // b below a keeps the arithmetic: a + value mod (b - a), with the
        // remainder's sign that of the value.
        {5, 3, 0, 5},
        {5, 3, 1, 6},
        {5, 3, 2, 5},
        {-2147483647 - 1, 2147483647, 7, -2147483647 - 1 + 7},  // no overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Random(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ") of " +
                     std::to_string(c.value));
        Script({c.value});
        EXPECT_EQ(doc().Random(c.a, c.b), c.expected);
    }
}

TEST_F(DocumentRandom, FloatRangesHaveOneDecimalPlace) {
    std::set<float> seen;
    Script({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (int i = 0; i < 10; ++i) {
        seen.insert(doc().Random(0.5f, 1.0f));
    }
    EXPECT_EQ(seen, (std::set<float>{0.5f, 0.6f, 0.7f, 0.8f, 0.9f}));
    Script({999});
    EXPECT_FLOAT_EQ(doc().Random(0.0f, 100.0f), 99.9f);
    Script({3});
    EXPECT_FLOAT_EQ(doc().Random(0.1f, 1.0f), 0.4f);
}

TEST_F(DocumentRandom, RandomNumberTakesMantissaAndUnitApart) {
    // Mantissa between the smaller and the larger, unit from a's to b's,
    // both included.
    Script({5000, 1});
    Number n = doc().RandomNumber(Number(30000, 1), Number(20000, 3));
    EXPECT_EQ(n.mantissa, 25000);
    EXPECT_EQ(n.unit, 2);
    Script({0, 2});
    n = doc().RandomNumber(Number(20000, 1), Number(30000, 3));
    EXPECT_EQ(n.mantissa, 20000);
    EXPECT_EQ(n.unit, 3);
    // With b's unit below a's the unit arithmetic is kept: Random(2, 2) is 2.
    Script({0, 5});
    n = doc().RandomNumber(Number(30000, 2), Number(20000, 1));
    EXPECT_EQ(n.unit, 2);
}

TEST_F(DocumentRandom, RandomNumberWithEqualPartsGivesThem) {
    Script({12345, 777});
    Number n = doc().RandomNumber(Number(40000, 3), Number(40000, 3));
    EXPECT_EQ(n.mantissa, 40000);
    EXPECT_EQ(n.unit, 3);
    Script({1, 1});
    n = doc().RandomNumber(Number(20000, 1), Number(30000, 2));
    EXPECT_EQ(n.mantissa, 20001);
    EXPECT_EQ(n.unit, 2);
}

TEST_F(DocumentRandom, NegativeSourceValuesCountAsZero) {
    Script({-9});
    EXPECT_EQ(doc().Random(10, 20), 10);
}

TEST_F(DocumentRandom, SeededGeneratorStaysInRange) {
    doc().SetRandomGenerator(nullptr);
    for (int i = 0; i < 2000; ++i) {
        int v = doc().Random(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
    }
}

}  // namespace
