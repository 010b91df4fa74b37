#pragma once
// Formatting of data texts that carry printf-style conversions ("Gold +%d%%",
// "%.1f seconds"). The texts come from data files and downloads, so they are
// never handed to printf as they are: FormatChecked reads every conversion of
// the text and accepts it only when it matches the value the caller supplies
// at that place. On a mismatch it returns the raw text and logs the key (never
// the values), and nothing undefined can happen.
//
// Accepted conversions, matched in order against the values:
// - "%%" (no value);
// - d i u o x X c for an integer value, with at most the length modifiers
//   "l" or "ll" (the value is formatted at its own width, whatever they say);
// - f F e E g G a A for a floating value (an integer value is accepted too),
//   with at most the length modifier "l";
// - s for a text value;
// - the flags "-+ #0", and a width and a precision of at most three digits
//   each.
// Refused: "*" widths, positional "%1$d", "%n", "%p", other length
// modifiers, a conversion without a value, a value of the wrong kind, and a
// text that ends inside a conversion. Values left over after the last
// conversion are ignored, as printf ignores them.
#include <initializer_list>
#include <string>
#include <utility>

class FormatArg {
public:
    enum class Kind { Integer, Floating, Text };

    FormatArg(int value) : kind_(Kind::Integer), integer_(value) {}                 // NOLINT
    FormatArg(long value) : kind_(Kind::Integer), integer_(value) {}                // NOLINT
    FormatArg(long long value) : kind_(Kind::Integer), integer_(value) {}           // NOLINT
    FormatArg(float value) : kind_(Kind::Floating), floating_(value) {}             // NOLINT
    FormatArg(double value) : kind_(Kind::Floating), floating_(value) {}            // NOLINT
    FormatArg(const char* value) : kind_(Kind::Text), text_(value ? value : "") {}  // NOLINT
    FormatArg(std::string value) : kind_(Kind::Text), text_(std::move(value)) {}    // NOLINT

    Kind kind() const { return kind_; }
    long long integer() const { return integer_; }
    double floating() const { return floating_; }
    const std::string& text() const { return text_; }

private:
    Kind kind_;
    long long integer_ = 0;
    double floating_ = 0.0;
    std::string text_;
};

// The text formatted with the values, or the raw text when they do not match
// (logged as "FormatChecked -- text of key <key> does not fit its values").
// `key` names the text in the logs only.
std::string FormatChecked(const std::string& key, const std::string& format,
                          std::initializer_list<FormatArg> args);

// Whether FormatChecked would accept the text with these values.
bool FormatFits(const std::string& format, std::initializer_list<FormatArg> args);
