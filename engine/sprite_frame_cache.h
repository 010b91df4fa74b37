#pragma once
// Sprite frames: named rectangles of a texture, loaded from sprite-sheet files
// (our JSON sheet format, described in engine/README.md; the files keep the
// ".plist" names the game asks for). Nothing is drawn, so a texture is only a
// name and is never opened.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/geometry.h"
#include "engine/object.h"

namespace eng {

class SpriteFrame : public Object {
public:
    // Autoreleased.
    static SpriteFrame* create(const std::string& name, const std::string& texture,
                               const Rect& rect);

    const std::string& getName() const { return name_; }
    const std::string& getTextureName() const { return texture_; }
    // The frame's rectangle in its texture, in pixels.
    const Rect& getRect() const { return rect_; }
    Size getOriginalSize() const { return rect_.size; }

private:
    friend class SpriteFrameCache;
    SpriteFrame(std::string name, std::string texture, const Rect& rect)
        : name_(std::move(name)), texture_(std::move(texture)), rect_(rect) {}

    std::string name_;
    std::string texture_;
    Rect rect_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& Instance();

    // Loads every frame of a sheet found through FileUtils. A sheet already
    // loaded is not read again (true). A missing file, or one that is not a
    // sheet at all, is logged and adds nothing (false); a malformed frame
    // entry is logged and skipped while the others load. A frame name that
    // is already cached is taken over by the newer sheet.
    bool addSpriteFramesWithFile(const std::string& sheetFile);
    bool isSheetLoaded(const std::string& sheetFile) const;
    // Removes the frames the sheet added and still owns. Sprites keep the
    // frames they show.
    void removeSpriteFramesFromFile(const std::string& sheetFile);
    void removeAllSpriteFrames();

    // Null on a miss (not logged: callers report misses in their own words).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const;
    size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

    struct Entry {
        SpriteFrame* frame;  // retained
        std::string sheet;
    };
    std::map<std::string, Entry> frames_;
    std::vector<std::string> sheets_;
};

}  // namespace eng
