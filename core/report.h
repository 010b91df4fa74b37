#pragma once
// The one channel for errors the player should see from the game state: a
// missing record, a broken link, a player record that names no design entry.
// Each message is written to the engine log and handed to the installed sink;
// the application installs one that shows it as a toast. The game goes on
// after a report with an empty or zero value.
//
// Main thread only, like the rest of the game state.
#include <functional>
#include <string>

using ReportSink = std::function<void(const std::string& message)>;

// printf-style. The format is always the program's own text; data texts go
// through the checked formatter before they reach a report.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void ReportError(const char* format, ...);

// Installs the sink and returns the previous one. An empty sink leaves only
// the log line.
ReportSink SetReportSink(ReportSink sink);
