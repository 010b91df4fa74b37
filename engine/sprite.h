#pragma once
// A node that shows one sprite frame (or a whole image file). Its content
// size is the frame's size and its anchor point the centre. It takes the
// frame names of a FrameAnimation through showFrame().
#include <string>

#include "engine/node.h"
#include "engine/sprite_frame_cache.h"

namespace eng {

class Sprite : public Node {
public:
    // An empty sprite with no frame (content size zero).
    static Sprite* create();
    // From an image file found through FileUtils; the size is read from a
    // PNG header (other formats: zero). Null and a log line when the file is
    // missing.
    static Sprite* create(const std::string& imageFile);
    // From a frame of the sprite-frame cache; null and a log line on a miss.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);

    ~Sprite() override;
    bool init() override;
    bool initWithFile(const std::string& imageFile);
    bool initWithSpriteFrameName(const std::string& frameName);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // Shows the cached frame of that name. A miss is logged and the sprite
    // keeps what it showed (false).
    bool setSpriteFrame(const std::string& frameName);
    // Null empties the sprite.
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    // The frame's name; for a sprite made from an image file, the file name.
    std::string getSpriteFrameName() const;
    std::string getTextureName() const;

    void showFrame(const std::string& frameName) override;

private:
    SpriteFrame* frame_ = nullptr;  // retained
};

}  // namespace eng
