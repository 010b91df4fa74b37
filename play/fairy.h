#pragma once
// Fairy: the bonus creature that flies over the battle field from time to
// time. The battle scene's fairy clock adds it (z order 8, child tag 1002)
// and hands it a touch that lands in its bounding box. A tap, once only,
// gives one of three rewards: the fairy shop (a chance only while the shop
// is closed), a gold gift worth the stage's drop when the fairy appeared, or
// a temporary fairy skill. Untouched, it flies six loops and fades away.
//
// The battle scene keeps no pointer to it and finds it by its tag.
//
// Main thread only.
#include <string>

#include "core/number.h"
#include "engine/armature.h"

class Fairy : public eng::Armature {
public:
    static constexpr const char* kArmatureFile = "Animation/Fairy.ExportJson";
    static constexpr const char* kMovementIdle = "Idle";
    static constexpr const char* kMovementDie = "Die";
    static constexpr int kZOrder = 8;  // in the battle scene, tag BaseScene::kTagFairy
    // Design coordinates of the start and of the flight's turning points.
    static constexpr float kStartX = 1250.0f;
    static constexpr float kStartY = 495.0f;
    static constexpr int kFlightLoops = 6;
    static constexpr float kFlightStepSeconds = 0.5f;
    static constexpr float kFadeAwaySeconds = 0.15f;   // after the last loop
    static constexpr float kFadeCaughtSeconds = 0.2f;  // after a tap
    // Sounds: the flight (kept playing until the tap) and the catch.
    static constexpr int kSoundFlying = 26;
    static constexpr int kSoundCaught = 27;
    // Draws of 0 to 99 above this give the gold gift (when the shop is not
    // drawn).
    static constexpr int kGoldDrawAbove = 69;
    // The fairy skills, one drawn with equal chance.
    static constexpr int kFirstSkill = 101;
    static constexpr int kSkillCount = 5;
    // The running-skill source of a fairy's gift.
    static constexpr int kSkillEntryFairy = 2;

    // Autoreleased; never null (missing art gives an empty armature that
    // still flies and can be caught).
    static Fairy* create();

    bool init() override;
    // A touch landed in the fairy's box: the reward, once.
    void Click();
    // Mirrors the fairy horizontally.
    void SetFlipX();

    bool isClicked() const { return clicked; }
    const Number& getMoney() const { return money; }

private:
    void RunFlight();
    void GiveSkill();

    bool clicked = false;
    int soundId = 0;  // handle of the flying sound
    Number money;     // the current stage's drop_money when the fairy appeared
};
