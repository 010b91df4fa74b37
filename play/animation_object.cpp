/*
 * Turns a design record into a timed effect: init picks a branch by file type, and that branch
 * attaches a sprite or an armature as a child and starts its delayed playback. Endings that are
 * reported go through Finish, which runs the handler and, for end tag 0, takes the node out of its
 * parent. Missing content is sent to the same place by a one-shot schedule. The end tag is read
 * from the record inside the chosen branch, so without a record it keeps its default of 0.
 * Actions, bounds and conversions are answered by whichever child exists, the armature first.
 */
#include "play/animation_object.h"

#include <cstdio>
#include <vector>

#include "app/document.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/sprite_frame_cache.h"

namespace {

constexpr int kFileSprite = 1;
constexpr int kFileArmature = 2;
constexpr int kEndRemove = 0;
constexpr int kEndLoop = 1;  // frame sequences only
constexpr const char* kMissingKey = "AnimationObject.missing";

eng::Vec2 ToVec2(const Share::Point& p) {
    return eng::Vec2(p.x, p.y);
}

}  // namespace

AnimationObject* AnimationObject::createWithIndex(int index, EndHandler handler) {
    const Share::AnimationObject* record = GameData::getInstance()->getAnimationObjData(index);
    if (record == nullptr) {
        Document::ShowMessage("AnimationObject Data NULL(index-%d)", index);
    }
    // A null record is passed on rather than refused: init accepts it and schedules the ending, so
    // the handler still runs.
    return createWithData(record, std::move(handler));
}

AnimationObject* AnimationObject::createWithData(const Share::AnimationObject* record,
                                                 EndHandler handler) {
    auto* object = new AnimationObject();
    // Until autorelease, this function holds the only reference. A failed init must therefore
    // release here, or the object would leak.
    if (!object->init(record, std::move(handler))) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

bool AnimationObject::init(const Share::AnimationObject* record, EndHandler handler) {
    if (!eng::Node::init()) {
        return false;
    }
    endHandler = std::move(handler);
    data = record;
    // Kept for MovementCallback, which compares it with the current scene to drop late
    // completions.
    sceneType = Document::getInstance()->getCurrentSceneType();
    if (data == nullptr) {
        FinishNextFrame();
        return true;
    }
    switch (data->fileType) {
        case kFileSprite:
            return InitSprite();
        case kFileArmature:
            return InitArmature();
        default:
            return true;
    }
}

std::string AnimationObject::FrameName(int n) const {
    return framePrefix + std::to_string(n) + ".png";
}

bool AnimationObject::InitSprite() {
    endTag = data->endTag;
    framePrefix = data->file;

    std::vector<std::string> frames;
    eng::SpriteFrameCache& cache = eng::SpriteFrameCache::Instance();
    // Frame numbers start at 1: a prefix "hit_" with spriteNum 3 asks for hit_1.png, hit_2.png and
    // hit_3.png. A missing frame is reported and skipped, so without hit_2.png the sequence plays
    // 1 and then 3.
    for (int i = 1; i <= data->spriteNum; ++i) {
        std::string name = FrameName(i);
        if (cache.hasSpriteFrame(name)) {
            frames.push_back(name);
        } else {
            Document::ShowMessage("Sprite Frame Not Find - %s", name.c_str());
        }
    }

    // Created and attached before the empty check, so the forwarding methods have a sprite to
    // answer from even when no frame was found.
    sprite = eng::Sprite::create();
    sprite->setAnchorPoint(ToVec2(data->AnchorPoint));
    sprite->setScale(data->Scale);
    addChild(sprite);

    if (frames.empty()) {
        // Nothing to play: a looping effect has no end to report.
        if (endTag != kEndLoop) {
            FinishNextFrame();
        }
        return true;
    }

    eng::TimedAction* play = eng::FrameAnimation::create(frames, data->spriteTime);
    eng::Action* action = nullptr;
    if (endTag == kEndRemove) {
        action = eng::Sequence::create({eng::Delay::create(data->delay), play,
                                        eng::CallFunction::create([this] { Finish(true); })});
    } else if (endTag == kEndLoop) {
        // The delay sits inside the repeated sequence, so it is waited out before every round, not
        // just the first.
        action = eng::RepeatForever::create(
            eng::Sequence::create({eng::Delay::create(data->delay), play}));
    } else {
        action = play;
    }
    sprite->runAction(action);
    return true;
}

bool AnimationObject::InitArmature() {
    endTag = data->endTag;
    // Hidden until its first movement plays.
    setVisible(false);

    // The file must be registered before the lookup below, which asks for the armature by the name
    // taken from the file's path.
    eng::ArmatureDataManager::Instance().addArmatureFileInfo(data->file);
    std::string name = Document::getFileNameFromPath(data->file);
    if (eng::ArmatureDataManager::Instance().hasArmatureData(name)) {
        armature = eng::Armature::create(name);
    }
    if (armature == nullptr) {
        FinishNextFrame();
        return true;
    }
    Document::ChangeBone(armature, data->Bone);
    armature->setMovementEventCallback(
        [this](eng::Armature* source, eng::MovementEventType type, const std::string& movement) {
            MovementCallback(source, type, movement);
        });
    armature->setAnchorPoint(ToVec2(data->AnchorPoint));
    armature->setScale(data->Scale);
    addChild(armature);

    // On this way out the armature is attached but the node is still invisible, so nothing shows
    // before the ending.
    if (data->animationName.empty() || !armature->hasMovement(data->animationName.front())) {
        FinishNextFrame();
        return true;
    }
    // Copied by value because the callback runs after the delay, when this local is gone.
    std::string first = data->animationName.front();
    armature->runAction(
        eng::Sequence::create({eng::Delay::create(data->delay),
                               eng::CallFunction::create([this, first] { ArmaturePlay(first); })}));
    return true;
}

// Leaves movementIndex alone, so a movement started from outside still advances the record's list
// when it completes.
void AnimationObject::ArmaturePlay(const std::string& movementName) {
    setVisible(true);
    if (armature != nullptr) {
        armature->playMovement(movementName);
    }
}

void AnimationObject::MovementCallback(eng::Armature* source, eng::MovementEventType type,
                                       const std::string& movement) {
    if (type != eng::MovementEventType::kComplete) {
        return;
    }
    // An event that arrives after the scene changed belongs to a screen that
    // is going away.
    if (Document::getInstance()->getCurrentSceneType() != sceneType) {
        return;
    }
    // The first movement has index 0. With two names, the first completion makes this 1 and plays
    // the second; the next makes it 2, which is past the list, and the object finishes.
    ++movementIndex;
    if (data != nullptr && movementIndex < static_cast<int>(data->animationName.size())) {
        ArmaturePlay(data->animationName[movementIndex]);
        return;
    }
    Finish(false);
}

void AnimationObject::Finish(bool removeBeforeHandler) {
    // Removal or the handler may drop the last outside reference. This one keeps the members valid
    // until the release at the end, after which nothing may touch the object.
    retain();
    EndHandler handler = endHandler;
    bool remove = endTag == kEndRemove;
    if (remove && removeBeforeHandler) {
        removeFromParent();
    }
    if (handler) {
        handler();
    }
    // The handler may already have taken the object out of its parent, hence the second look at
    // getParent().
    if (remove && !removeBeforeHandler && getParent() != nullptr) {
        removeFromParent();
    }
    release();
}

void AnimationObject::FinishNextFrame() {
    // Deferred because the callers are still inside init: the object has no parent to be removed
    // from, and the handler would run before the creator had returned it.
    scheduleOnce([this](float) { Finish(true); }, 0.0f, kMissingKey);
}

void AnimationObject::Stop() {
    if (armature != nullptr) {
        armature->stopMovement();
        return;
    }
    if (sprite == nullptr) {
        return;
    }
    sprite->removeFromParent();
    // The result may be null, in which case the forwarding methods fall back to their empty
    // results.
    sprite = eng::Sprite::createWithSpriteFrameName(FrameName(1));
    if (sprite != nullptr) {
        if (data != nullptr) {
            // Anchor and scale belonged to the replaced sprite, so the still needs them again to
            // keep its place and size.
            sprite->setAnchorPoint(ToVec2(data->AnchorPoint));
            sprite->setScale(data->Scale);
        }
        addChild(sprite);
    }
}

// The action changes the child, not this node, so a move runs within this node's space and leaves
// the position set by the caller untouched.
eng::Action* AnimationObject::runAction(eng::Action* action) {
    if (armature != nullptr) {
        return armature->runAction(action);
    }
    if (sprite != nullptr) {
        return sprite->runAction(action);
    }
    return nullptr;
}

eng::Rect AnimationObject::getBoundingBox() const {
    if (armature != nullptr) {
        return armature->getBoundingBox();
    }
    if (sprite != nullptr) {
        return sprite->getBoundingBox();
    }
    return eng::Rect();
}

const eng::Size& AnimationObject::getContentSize() const {
    // Static because the method returns a reference, which must outlive the call.
    static const eng::Size kNone;
    if (armature != nullptr) {
        return armature->getContentSize();
    }
    if (sprite != nullptr) {
        return sprite->getContentSize();
    }
    return kNone;
}

eng::Vec2 AnimationObject::convertToWorldSpace(const eng::Vec2& nodePoint) const {
    if (armature != nullptr) {
        return armature->convertToWorldSpace(nodePoint);
    }
    if (sprite != nullptr) {
        return sprite->convertToWorldSpace(nodePoint);
    }
    return eng::Vec2();
}

eng::Vec2 AnimationObject::convertToWorldSpaceAR(const eng::Vec2& nodePoint) const {
    if (armature != nullptr) {
        return armature->convertToWorldSpaceAR(nodePoint);
    }
    if (sprite != nullptr) {
        return sprite->convertToWorldSpaceAR(nodePoint);
    }
    return eng::Vec2();
}
