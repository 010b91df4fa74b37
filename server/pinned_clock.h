#pragma once
// A pinned clock: "2026-06-01T02:00:00Z@W" reads that UTC instant at Unix
// wall time W and then advances with wall time. The server and the desktop
// runner both take it, so every process of one play-through shares a clock.
// Header only: the runner includes it without linking the server.
#include <string>

namespace bwserver {

struct PinnedClock {
    long long instant = 0;  // Unix seconds (UTC) the clock reads at `wall`
    long long wall = 0;     // Unix wall time at which it reads `instant`
};

namespace pinned_clock_detail {

inline bool ReadDigits(const std::string& text, size_t* pos, size_t count, long long* out) {
    long long v = 0;
    for (size_t i = 0; i < count; ++i) {
        if (*pos >= text.size() || text[*pos] < '0' || text[*pos] > '9') {
            return false;
        }
        v = v * 10 + (text[*pos] - '0');
        ++*pos;
    }
    *out = v;
    return true;
}

inline bool Expect(const std::string& text, size_t* pos, char c) {
    if (*pos >= text.size() || text[*pos] != c) {
        return false;
    }
    ++*pos;
    return true;
}

// Days since 1970-01-01 of a proleptic Gregorian date (no time zone, no
// C library: the same in every process whatever TZ says).
inline long long DaysFromCivil(long long y, long long m, long long d) {
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

inline bool IsLeap(long long y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace pinned_clock_detail

// Parses "YYYY-MM-DDTHH:MM:SSZ@W" (W: Unix seconds, decimal). False with a
// message naming the expected form on anything else.
inline bool ParsePinnedClock(const std::string& text, PinnedClock* out, std::string* error) {
    using namespace pinned_clock_detail;
    auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = "clock \"" + text + "\": " + why +
                     " (expected YYYY-MM-DDTHH:MM:SSZ@W, W the Unix wall time)";
        }
        return false;
    };
    size_t pos = 0;
    long long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, &pos, 4, &year) || !Expect(text, &pos, '-') ||
        !ReadDigits(text, &pos, 2, &month) || !Expect(text, &pos, '-') ||
        !ReadDigits(text, &pos, 2, &day) || !Expect(text, &pos, 'T') ||
        !ReadDigits(text, &pos, 2, &hour) || !Expect(text, &pos, ':') ||
        !ReadDigits(text, &pos, 2, &minute) || !Expect(text, &pos, ':') ||
        !ReadDigits(text, &pos, 2, &second) || !Expect(text, &pos, 'Z')) {
        return fail("not a UTC date and time");
    }
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1970 || month < 1 || month > 12 || day < 1 ||
        day > kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0) || hour > 23 || minute > 59 ||
        second > 59) {
        return fail("no such date or time");
    }
    if (!Expect(text, &pos, '@')) {
        return fail("no @ and wall time");
    }
    if (pos >= text.size() || text.size() - pos > 12) {
        return fail("the wall time is missing or too long");
    }
    long long wall = 0;
    if (!ReadDigits(text, &pos, text.size() - pos, &wall)) {
        return fail("the wall time is not a decimal number");
    }
    PinnedClock clock;
    clock.instant = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    clock.wall = wall;
    *out = clock;
    return true;
}

// The pinned clock's reading at wall time `wallNow` (Unix seconds).
inline long long PinnedNow(const PinnedClock& clock, long long wallNow) {
    return clock.instant + (wallNow - clock.wall);
}

}  // namespace bwserver
