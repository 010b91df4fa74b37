/*
 * Formats a printf-style message, logs it, then hands it to one replaceable sink kept in a
 * function-local static, which is constructed on first use.
 */
#include "core/report.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "engine/log.h"

namespace {

ReportSink& Sink() {
    static ReportSink sink;
    return sink;
}

}  // namespace

void ReportError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass consumes its argument list, so it runs on a copy and args stays fresh for
    // the writing pass.
    va_list copy;
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string message;
    if (size > 0) {
        message.resize(static_cast<size_t>(size) + 1);
        std::vsnprintf(&message[0], message.size(), format, args);
        message.resize(static_cast<size_t>(size));
    }
    va_end(args);

    eng::LogText(message);
    // Copied first: a sink may install another sink while it runs.
    ReportSink sink = Sink();
    if (sink) {
        sink(message);
    }
}

ReportSink SetReportSink(ReportSink sink) {
    ReportSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}
