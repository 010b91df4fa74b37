/*
 * Follows an error report along its path: the message is formatted printf-style, written to the
 * log and handed to the installed sink, if there is one. Installing a sink returns the one it
 * replaces, so each user can put the earlier one back.
 */
#include "core/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "tests/support/report_capture.h"

namespace {

TEST(Report, ReachesTheLogAndTheSinkFormatted) {
    eng::LogCapture log;
    ReportCapture reports;
    ReportError("ERROR -- %s(%d)", "Mastery", 42);
    ASSERT_EQ(reports.messages(), (std::vector<std::string>{"ERROR -- Mastery(42)"}));
    EXPECT_TRUE(log.Contains("ERROR -- Mastery(42)"));
}

TEST(Report, WithoutASinkOnlyTheLogSeesIt) {
    ReportSink previous = SetReportSink(nullptr);
    eng::LogCapture log;
    ReportError("lonely %d", 1);
    EXPECT_TRUE(log.Contains("lonely 1"));
    SetReportSink(previous);
}

TEST(Report, SetReportSinkReturnsThePreviousOne) {
    std::vector<std::string> outer;
    // The lambda holds outer by reference, so the original sink has to be back in place before
    // outer is destroyed.
    ReportSink original = SetReportSink([&outer](const std::string& m) { outer.push_back(m); });
    {
        ReportCapture inner;
        ReportError("inner");
        EXPECT_TRUE(inner.Contains("inner"));
    }
    ReportError("outer");
    EXPECT_EQ(outer, (std::vector<std::string>{"outer"}));
    SetReportSink(original);
}

// Long texts are kept whole: the toast layer, not the report, limits them.
TEST(Report, KeepsLongMessagesWhole) {
    eng::LogCapture log;
    ReportCapture reports;
    const std::string name(5000, 'x');
    ReportError("Child Not Found( %s )", name.c_str());
    ASSERT_EQ(reports.messages().size(), 1u);
    // The fixed text adds 19 characters, 17 before the name and 2 after it, so 5000 becomes 5019.
    EXPECT_EQ(reports.messages()[0].size(), name.size() + 19);
}

}  // namespace
