#pragma once
// printf-style engine log. Lines go to stderr unless a sink is installed
// (tests and the desktop runner capture them).
#include <functional>
#include <string>
#include <vector>

namespace eng {

using LogSink = std::function<void(const std::string& line)>;

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void Log(const char* format, ...);

// Writes an already formatted line.
void LogText(const std::string& line);

// Installs a sink that receives every line; returns the previous sink. An
// empty sink restores the default (stderr).
LogSink SetLogSink(LogSink sink);

// Scoped capture of log lines, for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool Contains(const std::string& fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace eng
