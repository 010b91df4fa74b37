/*
 * Swaps the report sink for one that appends to messages_, and restores the former sink at the
 * end.
 */
#include "tests/support/report_capture.h"

ReportCapture::ReportCapture() {
    previous_ = SetReportSink([this](const std::string& message) { messages_.push_back(message); });
}

ReportCapture::~ReportCapture() {
    SetReportSink(previous_);
}

// An empty fragment matches as soon as one message exists.
bool ReportCapture::Contains(const std::string& fragment) const {
    for (const std::string& message : messages_) {
        if (message.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}
