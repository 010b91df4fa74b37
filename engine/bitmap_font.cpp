/*
 * Reads font files into immutable BitmapFont objects, shares them through a cache, and sizes
 * labels from them. A label asks the cache for its font, the cache parses the file when it has no
 * entry, and the label then measures its text and stores the result as its content size. Font keys
 * and label texts go through the same UTF-8 decoder, so both yield the same code points. Each
 * change of text or font must end in updateSize, or the content size goes stale.
 */
#include "engine/bitmap_font.h"

#include <algorithm>
#include <vector>

#include "engine/art_json.h"
#include "engine/log.h"

namespace eng {
namespace {

// Decodes UTF-8; a malformed byte counts as one character (U+FFFD), so a
// bad text still measures instead of failing.
std::vector<uint32_t> CodePoints(const std::string& text) {
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t cp = lead;
        if (lead >= 0xf0 && lead < 0xf8) {
            extra = 3;
            cp = lead & 0x07;
        } else if (lead >= 0xe0) {
            // Lead bytes 0xf8 to 0xff land here too; they keep extra at 0, which marks them as
            // malformed below.
            extra = lead < 0xf0 ? 2 : 0;
            cp = lead & 0x0f;
        } else if (lead >= 0xc0) {
            extra = 1;
            cp = lead & 0x1f;
        }
        // A byte from 0x80 up with no extra bytes, such as a stray continuation byte, cannot start
        // a character.
        bool ok = lead < 0x80 || extra > 0;
        for (size_t k = 1; ok && k <= extra; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: 0xc3 0xa9 starts as 3, and 3 * 64 + 0x29 gives
            // 233, which is U+00E9.
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        }
        if (!ok) {
            out.push_back(0xfffd);
            // Skips just the lead byte, so a good character after it is not lost: 0xe2 followed by
            // "A" gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// Returns null when the file cannot be loaded, a required number is missing or out of range, or
// "glyphs" is not an object. A single bad glyph is only skipped, and its character then falls back
// to the default advance.
std::shared_ptr<const BitmapFont> ParseFont(const std::string& fontFile) {
    rapidjson::Document doc;
    std::string error;
    if (!artjson::LoadObject(fontFile, &doc, &error)) {
        Log("BitmapFont -- font %s not loaded: %s", fontFile.c_str(), error.c_str());
        return nullptr;
    }
    float lineHeight = 0.0f;
    float advance = 0.0f;
    // HasMember must come before each doc[...], because RapidJSON asserts when a looked-up member
    // is absent.
    bool ok = doc.HasMember("lineHeight") &&
              artjson::FiniteNumber(doc["lineHeight"], &lineHeight) && lineHeight > 0.0f &&
              doc.HasMember("advance") && artjson::FiniteNumber(doc["advance"], &advance) &&
              advance >= 0.0f;
    if (!ok) {
        Log("BitmapFont -- font %s not loaded: needs \"lineHeight\" above 0 and \"advance\" of 0 "
            "or more",
            fontFile.c_str());
        return nullptr;
    }
    std::map<uint32_t, float> glyphs;
    auto it = doc.FindMember("glyphs");
    if (it != doc.MemberEnd()) {
        if (!it->value.IsObject()) {
            Log("BitmapFont -- font %s not loaded: \"glyphs\" must be an object", fontFile.c_str());
            return nullptr;
        }
        for (auto& member : it->value.GetObject()) {
            std::string key(member.name.GetString(), member.name.GetStringLength());
            std::vector<uint32_t> cps = CodePoints(key);
            float width = 0.0f;
            // The count is of code points, not bytes: a two-byte "é" passes, while "" and "ab" are
            // skipped.
            if (cps.size() != 1 || !artjson::FiniteNumber(member.value, &width) || width < 0.0f) {
                Log("BitmapFont -- font %s: glyph \"%s\" skipped: needs one character and an "
                    "advance of 0 or more",
                    fontFile.c_str(), key.c_str());
                continue;
            }
            // When a key appears twice, the later entry wins.
            glyphs[cps[0]] = width;
        }
    }
    return std::make_shared<const BitmapFont>(lineHeight, advance, std::move(glyphs));
}

}  // namespace

float BitmapFont::getAdvance(uint32_t codePoint) const {
    auto it = glyphs_.find(codePoint);
    return it == glyphs_.end() ? advance_ : it->second;
}

// Sums advances per line and keeps the widest. With an advance of 10 and a line height of 20,
// "ab\nc" gives widths 20 and 10, so 20 x 40. A trailing newline counts as one more line.
Size BitmapFont::measure(const std::string& utf8) const {
    if (utf8.empty()) {
        return Size();
    }
    float widest = 0.0f;
    float line = 0.0f;
    int lines = 1;
    for (uint32_t cp : CodePoints(utf8)) {
        if (cp == '\n') {
            widest = std::max(widest, line);
            line = 0.0f;
            ++lines;
            continue;
        }
        line += getAdvance(cp);
    }
    // The last line has no newline to close it, so it is compared here.
    widest = std::max(widest, line);
    return Size(widest, lineHeight_ * static_cast<float>(lines));
}

BitmapFontCache& BitmapFontCache::Instance() {
    static BitmapFontCache cache;
    return cache;
}

std::shared_ptr<const BitmapFont> BitmapFontCache::getFont(const std::string& fontFile) {
    auto it = fonts_.find(fontFile);
    if (it != fonts_.end()) {
        return it->second;
    }
    std::shared_ptr<const BitmapFont> font = ParseFont(fontFile);
    if (font != nullptr) {
        // Only fonts that parsed are stored. Labels share ownership, so removeAllFonts() does not
        // take a font away from a label that uses it.
        fonts_.emplace(fontFile, font);
    }
    return font;
}

BitmapFontLabel* BitmapFontLabel::create(const std::string& fontFile, const std::string& text) {
    BitmapFontLabel* label = new BitmapFontLabel();
    // The result is not checked, since a label without a font is still valid.
    label->initWithFont(fontFile, text);
    return Autorelease(label);
}

bool BitmapFontLabel::initWithFont(const std::string& fontFile, const std::string& text) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Set before the font, because setFontFile measures text_ at once.
    text_ = text;
    setFontFile(fontFile);
    return font_ != nullptr;
}

void BitmapFontLabel::setString(const std::string& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    updateSize();
}

void BitmapFontLabel::setFontFile(const std::string& fontFile) {
    fontFile_ = fontFile;
    // Looked up even when the name is unchanged, so setting the same file again retries a font
    // that failed before and corrects the size.
    font_ = BitmapFontCache::Instance().getFont(fontFile);
    updateSize();
}

void BitmapFontLabel::updateSize() {
    setContentSize(font_ != nullptr ? font_->measure(text_) : Size());
}

}  // namespace eng
