/*
 * Holds two replaceable lookups, one for dialog texts and one for UI texts, and sends each request
 * through the matching one. Installing a lookup hands back the old one, so a caller can restore it
 * afterwards. The marker helper is independent of both and works on the text it is given.
 */
#include "core/text_source.h"

#include <utility>

namespace {

// A function-local static is built on first use, so installing from another file's static
// initializer works too.
TextLookup& DialogSource() {
    static TextLookup lookup;
    return lookup;
}

TextLookup& UiSource() {
    static TextLookup lookup;
    return lookup;
}

std::string Lookup(const TextLookup& installed, const std::string& key, int index) {
    // Copied first: a lookup may install another while it runs.
    TextLookup lookup = installed;
    return lookup ? lookup(key, index) : std::string();
}

}  // namespace

std::string GetDialogText(const std::string& key, int index) {
    return Lookup(DialogSource(), key, index);
}

std::string GetUiText(const std::string& key, int index) {
    return Lookup(UiSource(), key, index);
}

TextLookup SetDialogTextSource(TextLookup lookup) {
    TextLookup previous = std::move(DialogSource());
    DialogSource() = std::move(lookup);
    return previous;
}

TextLookup SetUiTextSource(TextLookup lookup) {
    TextLookup previous = std::move(UiSource());
    UiSource() = std::move(lookup);
    return previous;
}

std::string ReplaceTextMarker(int n, const std::string& text, const std::string& value) {
    const std::string marker = "##" + std::to_string(n) + "##";
    const size_t at = text.find(marker);
    if (at == std::string::npos) {
        return text;
    }
    std::string out = text;
    out.replace(at, marker.size(), value);
    return out;
}
