/*
 * Checks FormatChecked, a printf-like formatter that compares each conversion with the kind of
 * value given at its position, and FormatFits, which only answers whether the two agree. A format
 * that does not fit comes back unchanged and is logged under its key, without the values. Surplus
 * values are ignored, but a conversion without a value is a mismatch.
 */
#include "core/format_checked.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"

namespace {

TEST(FormatChecked, FormatsAcceptedConversions) {
    EXPECT_EQ(FormatChecked("k", "Gold +%d%%", {25}), "Gold +25%");
    EXPECT_EQ(FormatChecked("k", "%.1f seconds", {2.5}), "2.5 seconds");
    EXPECT_EQ(FormatChecked("k", "%s reached %d", {"Knight", 7}), "Knight reached 7");
    EXPECT_EQ(FormatChecked("k", "[%05d|%-4d|%+d]", {42, 7, 3}), "[00042|7   |+3]");
    // The same integers serve each of these forms: 8 in octal is 10, and 65 as a character is A.
    EXPECT_EQ(FormatChecked("k", "%x %X %o %c", {255, 255, 8, 65}), "ff FF 10 A");
    EXPECT_EQ(FormatChecked("k", "%ld and %lld", {5, 6}), "5 and 6");
    EXPECT_EQ(FormatChecked("k", "%lf", {1.5f}), "1.500000");
    // An integer value may fill a floating conversion.
    EXPECT_EQ(FormatChecked("k", "%.2f", {3}), "3.00");
    // A long long keeps its width whatever the modifier says.
    EXPECT_EQ(FormatChecked("k", "%d", {1234567890123LL}), "1234567890123");
    // Values past the last conversion are ignored.
    EXPECT_EQ(FormatChecked("k", "no values", {1, "x"}), "no values");
    EXPECT_EQ(FormatChecked("k", "", {}), "");
}

TEST(FormatChecked, MismatchGivesTheRawTextAndLogsTheKey) {
    struct Case {
        const char* why;
        std::string format;
    };
    // With 7 and "seven" given, "%d %d" fails at its second conversion, and one bad conversion
    // refuses the whole format.
    const Case cases[] = {
        {"text where an integer is given", "%s"},
        {"integer where a text is given", "%d %d"},
        {"more conversions than values", "%d %d %d"},
        {"%n writes memory", "%d%n"},
        {"%p", "%p"},
        {"star width", "%*d"},
        {"star precision", "%.*f"},
        {"positional", "%1$d"},
        {"h modifier", "%hd"},
        {"z modifier", "%zd"},
        {"L modifier", "%Lf"},
        {"three l", "%llld"},
        {"l on a text", "%ls"},
        {"l on a char", "%lc"},
        {"ends inside a conversion", "50%"},
        {"ends after flags", "value %-0"},
        {"huge width", "%9999d"},
        {"huge precision", "%.10000f"},
        {"unknown letter", "%y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        eng::LogCapture log;
        // The values given: an integer, then a text.
        EXPECT_EQ(FormatChecked("MasteryTypeExp3", c.format, {7, "seven"}), c.format);
        EXPECT_TRUE(log.Contains("MasteryTypeExp3")) << c.format;
        EXPECT_FALSE(log.Contains("seven"));
        EXPECT_FALSE(FormatFits(c.format, {7, "seven"}));
    }
}

TEST(FormatChecked, WideFieldsUpToThreeDigitsAreAccepted) {
    // Three digits are the limit: 999 passes here, while 9999 is refused above.
    std::string out = FormatChecked("k", "%999d", {1});
    EXPECT_EQ(out.size(), 999u);
    EXPECT_EQ(out.back(), '1');
    out = FormatChecked("k", "%.3s", {"abcdef"});
    EXPECT_EQ(out, "abc");
    // A huge float with a wide field is sized, not cut.
    out = FormatChecked("k", "%999.999f", {1e300});
    // 1e300 has 301 digits before the point, so with the point and 999 decimals the result is 1301
    // characters long.
    EXPECT_GT(out.size(), 1000u);
}

TEST(FormatChecked, TextValueWithPercentSignsIsNotReadAsFormat) {
    // The value is copied in after the format was checked and is not scanned for conversions
    // itself.
    EXPECT_EQ(FormatChecked("k", "Name: %s", {"%s%n%d"}), "Name: %s%n%d");
}

}  // namespace
