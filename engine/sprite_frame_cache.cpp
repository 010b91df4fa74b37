/*
 * Keeps sprite frames in a map from frame name to frame, each entry tagged with the sheet that
 * supplied it, plus a list of the sheets loaded. Loading checks a sheet's outline before it
 * touches either container, then takes the frames one by one. Each entry holds one reference to
 * its frame, given back when the entry is replaced, removed or cleared. Lookups hand out the
 * stored pointer and add no reference.
 */
#include "engine/sprite_frame_cache.h"

#include <algorithm>

#include "engine/art_json.h"
#include "engine/log.h"

namespace eng {

SpriteFrame* SpriteFrame::create(const std::string& name, const std::string& texture,
                                 const Rect& rect) {
    return Autorelease(new SpriteFrame(name, texture, rect));
}

SpriteFrameCache& SpriteFrameCache::Instance() {
    static SpriteFrameCache cache;
    return cache;
}

SpriteFrameCache::~SpriteFrameCache() {
    removeAllSpriteFrames();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheetFile) {
    if (isSheetLoaded(sheetFile)) {
        return true;
    }
    rapidjson::Document doc;
    std::string error;
    if (!artjson::LoadObject(sheetFile, &doc, &error)) {
        Log("SpriteFrameCache -- sheet %s skipped: %s", sheetFile.c_str(), error.c_str());
        return false;
    }
    std::string texture;
    if (!artjson::ReadName(doc, "texture", &texture)) {
        Log("SpriteFrameCache -- sheet %s skipped: \"texture\" must be a non-empty string",
            sheetFile.c_str());
        return false;
    }
    auto frames = doc.FindMember("frames");
    if (frames == doc.MemberEnd() || !frames->value.IsObject()) {
        Log("SpriteFrameCache -- sheet %s skipped: \"frames\" must be an object",
            sheetFile.c_str());
        return false;
    }
    // Recorded only once the outline is valid, so a failed sheet can be tried again, while a sheet
    // whose frames all turn out malformed still counts as loaded.
    sheets_.push_back(sheetFile);
    for (auto& member : frames->value.GetObject()) {
        std::string name(member.name.GetString(), member.name.GetStringLength());
        float r[4];
        // The tests run left to right, so r is filled by NumberArray before its width and height
        // are compared. Zero sizes pass, negative ones do not.
        bool ok = !name.empty() && member.value.IsObject() && member.value.HasMember("rect") &&
                  artjson::NumberArray(member.value["rect"], 4, r) && r[2] >= 0.0f && r[3] >= 0.0f;
        if (!ok) {
            Log("SpriteFrameCache -- sheet %s: frame \"%s\" skipped: needs \"rect\": [x, y, "
                "width, height]",
                sheetFile.c_str(), name.c_str());
            continue;
        }
        // The cache holds the first reference.
        SpriteFrame* frame = new SpriteFrame(name, texture, Rect(r[0], r[1], r[2], r[3]));
        auto it = frames_.find(name);
        // A name already cached, from another sheet or earlier in this one, gives up its old frame
        // here; without the release that reference would leak.
        if (it != frames_.end()) {
            it->second.frame->release();
            it->second = Entry{frame, sheetFile};
        } else {
            frames_.emplace(name, Entry{frame, sheetFile});
        }
    }
    return true;
}

bool SpriteFrameCache::isSheetLoaded(const std::string& sheetFile) const {
    return std::find(sheets_.begin(), sheets_.end(), sheetFile) != sheets_.end();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& sheetFile) {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // The last sheet to write a name owns it: if sheet B replaced a frame of sheet A, removing
        // A leaves that frame in place.
        if (it->second.sheet == sheetFile) {
            it->second.frame->release();
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
    sheets_.erase(std::remove(sheets_.begin(), sheets_.end(), sheetFile), sheets_.end());
}

void SpriteFrameCache::removeAllSpriteFrames() {
    for (auto& entry : frames_) {
        entry.second.frame->release();
    }
    frames_.clear();
    sheets_.clear();
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.frame;
}

bool SpriteFrameCache::hasSpriteFrame(const std::string& name) const {
    return frames_.count(name) != 0;
}

}  // namespace eng
