/*
 * Walks a format text once, copying plain characters and turning each conversion into a small
 * directive of its own, which one of the FormatOne overloads passes to snprintf together with the
 * next value. Flags, width and precision are copied only after they pass the checks, and the
 * length modifier is set here rather than taken from the text. FormatChecked and FormatFits share
 * this walk; FormatFits passes no output, so both accept exactly the same texts.
 */
#include "core/format_checked.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/log.h"

namespace {

// Bounds width and precision to 999, which is what lets the integer and character cases use a
// fixed buffer.
constexpr int kMaxFieldDigits = 3;

// Reads up to kMaxFieldDigits digits; false when there are more.
bool ReadDigits(const std::string& text, size_t& pos, std::string& out) {
    // No digits at all is a success that appends nothing, because width and precision are both
    // optional. On failure `pos` has already moved, so the caller has to give up.
    size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        ++pos;
    }
    if (pos - start > static_cast<size_t>(kMaxFieldDigits)) {
        return false;
    }
    out.append(text, start, pos - start);
    return true;
}

std::string FormatOne(const std::string& directive, long long value) {
    // The longest integer output is 999 digits of precision plus a sign or a "0x" prefix, about
    // 1001 characters, so 1100 leaves room for the terminator.
    char buffer[1100];
    std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    return buffer;
}

std::string FormatOne(const std::string& directive, double value) {
    // "%999f" of a number near 1e308 runs past any fixed buffer: size the
    // output first.
    int size = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (size <= 0) {
        return std::string();
    }
    // One extra byte takes the terminator snprintf writes; the resize below cuts it off again.
    std::string out(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(&out[0], out.size(), directive.c_str(), value);
    out.resize(static_cast<size_t>(size));
    return out;
}

std::string FormatOne(const std::string& directive, const std::string& value) {
    // The value goes through c_str(), so a text with an embedded zero byte is formatted only up to
    // that byte.
    int size = std::snprintf(nullptr, 0, directive.c_str(), value.c_str());
    if (size <= 0) {
        return std::string();
    }
    std::string out(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(&out[0], out.size(), directive.c_str(), value.c_str());
    out.resize(static_cast<size_t>(size));
    return out;
}

// Formats `format` with `args` into `out`; false on any mismatch.
bool Format(const std::string& format, std::initializer_list<FormatArg> args, std::string* out) {
    const FormatArg* next = args.begin();
    size_t pos = 0;
    while (pos < format.size()) {
        char c = format[pos];
        if (c != '%') {
            if (out) {
                out->push_back(c);
            }
            ++pos;
            continue;
        }
        ++pos;
        if (pos < format.size() && format[pos] == '%') {
            if (out) {
                out->push_back('%');
            }
            ++pos;
            continue;
        }
        // Rebuild the conversion from the parts we accept, so that nothing
        // the text says reaches snprintf unchecked.
        std::string directive = "%";
        // Example: "%-5.1lf" with 3.14159 keeps the flag "-", the width 5 and the precision 1,
        // drops the "l", and formats with "%-5.1f" to "3.1  ". strchr also finds the terminator of
        // its list, hence the separate test for a zero byte.
        while (pos < format.size() && std::strchr("-+ #0", format[pos]) != nullptr &&
               format[pos] != '\0') {
            directive.push_back(format[pos]);
            ++pos;
        }
        if (!ReadDigits(format, pos, directive)) {
            return false;
        }
        if (pos < format.size() && format[pos] == '$') {
            return false;  // positional argument
        }
        if (pos < format.size() && format[pos] == '.') {
            directive.push_back('.');
            ++pos;
            if (!ReadDigits(format, pos, directive)) {
                return false;
            }
        }
        int longs = 0;
        while (pos < format.size() && format[pos] == 'l') {
            ++longs;
            ++pos;
        }
        if (pos >= format.size()) {
            return false;  // ends inside a conversion
        }
        char conversion = format[pos];
        ++pos;
        // Without this test a zero byte would match the terminator in the strchr call below and be
        // taken for an integer conversion.
        if (conversion == '\0') {
            return false;
        }
        if (next == args.end()) {
            return false;  // a conversion without a value
        }
        const FormatArg& arg = *next++;
        if (std::strchr("diuoxXc", conversion) != nullptr) {
            if (longs > 2 || arg.kind() != FormatArg::Kind::Integer) {
                return false;
            }
            if (conversion == 'c') {
                if (longs != 0) {
                    return false;
                }
                directive += "c";
                if (out) {
                    // The value is cut to one byte first, so 321 prints like 65, as "A".
                    char buffer[1100];
                    std::snprintf(buffer, sizeof buffer, directive.c_str(),
                                  static_cast<int>(static_cast<unsigned char>(arg.integer())));
                    out->append(buffer);
                }
                continue;
            }
            directive += "ll";
            directive.push_back(conversion);
            if (out) {
                out->append(FormatOne(directive, arg.integer()));
            }
        } else if (std::strchr("fFeEgGaA", conversion) != nullptr) {
            if (longs > 1) {
                return false;
            }
            double value = 0.0;
            if (arg.kind() == FormatArg::Kind::Floating) {
                value = arg.floating();
            } else if (arg.kind() == FormatArg::Kind::Integer) {
                // Integers beyond 2^53 may be rounded by this conversion to double.
                value = static_cast<double>(arg.integer());
            } else {
                return false;
            }
            directive.push_back(conversion);
            if (out) {
                out->append(FormatOne(directive, value));
            }
        } else if (conversion == 's') {
            if (longs != 0 || arg.kind() != FormatArg::Kind::Text) {
                return false;
            }
            directive.push_back('s');
            if (out) {
                out->append(FormatOne(directive, arg.text()));
            }
        } else {
            return false;  // %n, %p, other length modifiers, unknown letters
        }
    }
    return true;
}

}  // namespace

std::string FormatChecked(const std::string& key, const std::string& format,
                          std::initializer_list<FormatArg> args) {
    std::string out;
    if (!Format(format, args, &out)) {
        eng::Log("FormatChecked -- text of key %s does not fit its values", key.c_str());
        // Whatever was built before the mismatch is dropped, so the caller sees the text
        // untouched, with any "%%" still doubled.
        return format;
    }
    return out;
}

bool FormatFits(const std::string& format, std::initializer_list<FormatArg> args) {
    return Format(format, args, nullptr);
}
