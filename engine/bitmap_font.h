#pragma once
// Bitmap fonts and the labels that use them. A font file (".fnt", our JSON
// font format described in engine/README.md) gives a line height and the
// advance of each character, which is all a headless label needs to know its
// size. A label whose font is missing or malformed still holds its text.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/geometry.h"
#include "engine/node.h"

namespace eng {

class BitmapFont {
public:
    BitmapFont(float lineHeight, float advance, std::map<uint32_t, float> glyphs)
        : lineHeight_(lineHeight), advance_(advance), glyphs_(std::move(glyphs)) {}

    float getLineHeight() const { return lineHeight_; }
    // The advance of one character (a Unicode code point).
    float getAdvance(uint32_t codePoint) const;
    // Width of the longest line by height of all lines; an empty text is 0 x 0.
    Size measure(const std::string& utf8) const;

private:
    float lineHeight_;
    float advance_;
    std::map<uint32_t, float> glyphs_;
};

class BitmapFontCache {
public:
    static BitmapFontCache& Instance();

    // The font of that file, read through FileUtils on first use. A missing
    // or malformed file is logged and gives null (it is tried again next
    // time, so a file downloaded later is found).
    std::shared_ptr<const BitmapFont> getFont(const std::string& fontFile);
    bool isFontLoaded(const std::string& fontFile) const { return fonts_.count(fontFile) != 0; }
    void removeAllFonts() { fonts_.clear(); }

private:
    BitmapFontCache() = default;
    std::map<std::string, std::shared_ptr<const BitmapFont>> fonts_;
};

// A text label in a bitmap font. Its content size is the measured text
// (zero while the font is missing) and its anchor point the centre.
class BitmapFontLabel : public Node {
public:
    // Always gives a label: a missing font is logged and the label keeps the
    // text and the font file name.
    static BitmapFontLabel* create(const std::string& fontFile, const std::string& text);

    bool initWithFont(const std::string& fontFile, const std::string& text);

    const std::string& getString() const { return text_; }
    void setString(const std::string& text);
    const std::string& getFontFile() const { return fontFile_; }
    void setFontFile(const std::string& fontFile);
    // Whether the font file was found and read.
    bool isFontLoaded() const { return font_ != nullptr; }

private:
    void updateSize();

    std::string fontFile_;
    std::string text_;
    std::shared_ptr<const BitmapFont> font_;
};

}  // namespace eng
