#pragma once
// AnimationObject: the one visual-effect node of the game (hit sparks, skill
// effects, auras, coin spins, result and warning animations). It is built
// from a design animation record and plays either a sprite-frame sequence
// (file type 1) or the movements of an armature (file type 2), one after
// another. The record's end tag decides what happens at the end: 0 removes
// the object from its parent; otherwise it stays (a frame sequence with end
// tag 1 loops for ever).
//
// The caller adds the object to a node and positions it.
//
// Missing content (no record, no armature file, no frame, no first movement)
// never leaves a screen waiting for an end that cannot come: the end handler
// runs on the next frame and an object with end tag 0 removes itself. A
// looping frame sequence has no end, so nothing is called for it.
//
// Main thread only.
#include <functional>
#include <string>

#include "core/share_records.h"
#include "engine/armature.h"
#include "engine/node.h"
#include "engine/sprite.h"

class AnimationObject : public eng::Node {
public:
    using EndHandler = std::function<void()>;

    // The record of that index from the game data; an index without a record
    // shows the toast "AnimationObject Data NULL(index-%d)" and gives an
    // object that shows nothing.
    static AnimationObject* createWithIndex(int index, EndHandler handler = nullptr);
    // Owned by the engine's reference counting (autoreleased); the node that
    // adds it keeps it.
    static AnimationObject* createWithData(const Share::AnimationObject* record,
                                           EndHandler handler = nullptr);

    bool init(const Share::AnimationObject* record, EndHandler handler);

    // Freezes the object: an armature stops its movement, a frame sequence is
    // replaced by a still of its first frame.
    void Stop();
    // Shows the object and plays that armature movement with its own length
    // and loop flag.
    void ArmaturePlay(const std::string& movementName);

    // Forwarded to the armature when there is one, else to the sprite; with
    // neither the action is dropped and the results are empty.
    eng::Action* runAction(eng::Action* action) override;
    eng::Rect getBoundingBox() const override;
    const eng::Size& getContentSize() const override;
    eng::Vec2 convertToWorldSpace(const eng::Vec2& nodePoint) const override;
    eng::Vec2 convertToWorldSpaceAR(const eng::Vec2& nodePoint) const override;

    const Share::AnimationObject* getData() const { return data; }
    eng::Armature* getArmature() const { return armature; }
    eng::Sprite* getSprite() const { return sprite; }
    int getSceneType() const { return sceneType; }
    int getEndTag() const { return endTag; }
    int getMovementIndex() const { return movementIndex; }

private:
    bool InitSprite();
    bool InitArmature();
    // The armature's movement events: only completions, and only while the
    // scene the object was made in is still current.
    void MovementCallback(eng::Armature* source, eng::MovementEventType type,
                          const std::string& movement);
    // The end: the end handler (run from a copy, since it may remove this
    // object) and, for end tag 0, the removal from the parent, before or
    // after the handler.
    void Finish(bool removeBeforeHandler);
    // The missing-content ending, on the next frame.
    void FinishNextFrame();
    // The sprite frame "<prefix><n>.png".
    std::string FrameName(int n) const;

    int sceneType = -1;
    const Share::AnimationObject* data = nullptr;
    eng::Armature* armature = nullptr;  // a child of this node
    eng::Sprite* sprite = nullptr;      // a child of this node
    std::string framePrefix;
    EndHandler endHandler;
    int endTag = 0;
    int movementIndex = 0;
};
