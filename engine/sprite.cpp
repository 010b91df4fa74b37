/*
 * Shows one reference-counted sprite frame and takes its content size from it. The create
 * functions build a sprite, run the matching init method and return null if that fails. The init
 * methods set the anchor point, find or build a frame, and hand it to the pointer form of
 * setSpriteFrame, the one place where a frame is swapped and its references are kept in balance.
 */
#include "engine/sprite.h"

#include <cstring>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace eng {
namespace {

// Width and height from a PNG file's IHDR chunk; zero for anything else.
Size ImageSize(const std::vector<uint8_t>& bytes) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 24 bytes are the signature (8), the chunk length (4), the chunk type (4), the width (4)
    // and the height (4). Checking the size first keeps the comparisons and the reads below inside
    // the data.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        return Size();
    }
    // PNG stores numbers with the highest byte first: 00 00 01 40 gives 256 + 64 = 320. The casts
    // come before the shifts so that a high byte of 0x80 or more does not overflow a signed int.
    auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(bytes[at]) << 24) |
               (static_cast<uint32_t>(bytes[at + 1]) << 16) |
               (static_cast<uint32_t>(bytes[at + 2]) << 8) | static_cast<uint32_t>(bytes[at + 3]);
    };
    return Size(static_cast<float>(be32(16)), static_cast<float>(be32(20)));
}

}  // namespace

Sprite* Sprite::create() {
    return CreateNode<Sprite>();
}

Sprite* Sprite::create(const std::string& imageFile) {
    Sprite* sprite = new Sprite();
    if (!sprite->initWithFile(imageFile)) {
        // On failure the reference that came with new is dropped here; on success it is passed to
        // Autorelease instead.
        sprite->release();
        return nullptr;
    }
    return Autorelease(sprite);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    Sprite* sprite = new Sprite();
    if (!sprite->initWithSpriteFrameName(frameName)) {
        sprite->release();
        return nullptr;
    }
    return Autorelease(sprite);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* sprite = new Sprite();
    if (!sprite->initWithSpriteFrame(frame)) {
        sprite->release();
        return nullptr;
    }
    return Autorelease(sprite);
}

Sprite::~Sprite() {
    if (frame_ != nullptr) {
        frame_->release();
    }
}

bool Sprite::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& imageFile) {
    init();
    FileUtils& files = FileUtils::Instance();
    if (imageFile.empty() || files.FullPathForFilename(imageFile).empty()) {
        Log("Sprite -- image file not found: %s", imageFile.c_str());
        return false;
    }
    Size size = ImageSize(files.GetDataFromFile(imageFile));
    // The file name serves as both frame name and texture name, so both getters return it. For a
    // file that is not a PNG the rectangle is empty, yet the sprite is still created.
    SpriteFrame* frame =
        SpriteFrame::create(imageFile, imageFile, Rect(0, 0, size.width, size.height));
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    init();
    SpriteFrame* frame = SpriteFrameCache::Instance().getSpriteFrameByName(frameName);
    if (frame == nullptr) {
        Log("Sprite -- sprite frame not found: %s", frameName.c_str());
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    init();
    if (frame == nullptr) {
        Log("Sprite -- null sprite frame");
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::Instance().getSpriteFrameByName(frameName);
    if (frame == nullptr) {
        Log("Sprite -- sprite frame not found: %s", frameName.c_str());
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // Setting the frame already shown does nothing, so the content size is not reset either.
    if (frame == frame_) {
        return;
    }
    // The new frame is retained before the old one is released, so it stays alive even if the old
    // frame's end would drop other references to it.
    if (frame != nullptr) {
        frame->retain();
    }
    if (frame_ != nullptr) {
        frame_->release();
    }
    frame_ = frame;
    setContentSize(frame_ != nullptr ? frame_->getOriginalSize() : Size());
}

std::string Sprite::getSpriteFrameName() const {
    return frame_ != nullptr ? frame_->getName() : std::string();
}

std::string Sprite::getTextureName() const {
    return frame_ != nullptr ? frame_->getTextureName() : std::string();
}

// The result is dropped: an unknown name is logged by setSpriteFrame, and the animation goes on
// with the previous frame still showing.
void Sprite::showFrame(const std::string& frameName) {
    setSpriteFrame(frameName);
}

}  // namespace eng
