/*
 * Holds the reports in arrival order from construction to destruction; copying is barred because
 * the installed sink points at this one object.
 */
#pragma once
// Scoped capture of the game's error reports (core/report.h), for tests.
#include <string>
#include <vector>

#include "core/report.h"

class ReportCapture {
public:
    ReportCapture();
    ~ReportCapture();
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    // A reference to the live list: later reports extend it and Clear empties it.
    const std::vector<std::string>& messages() const { return messages_; }
    bool Contains(const std::string& fragment) const;
    void Clear() { messages_.clear(); }

private:
    std::vector<std::string> messages_;
    ReportSink previous_;
};
