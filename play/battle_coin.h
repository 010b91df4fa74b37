#pragma once
// BattleCoin: one dropped reward on a play field: gold, a weapon stone, a
// hero stone or a gem. It flies out of the monster along a curve, lands, and
// is collected once: by a swipe over it or by itself half a second after it
// landed. Collection plays the coin sound, credits gold in the battle scene
// (the world stage counts its gold itself), tells the scene and shows a short
// floating text; the coin leaves the scene when that text has finished, or at
// its next action step when there is no text.
//
// Main thread only.
#include <string>

#include "core/number.h"
#include "engine/node.h"

class BattleCoin : public eng::Node {
public:
    enum State : int {
        Flying = 0,
        Landed = 1,
        Touched = 2,
        Collected = 3,
    };

    enum Kind : int {
        Gold = 0,
        WeaponStone = 1,
        CharacterStone = 2,
        Gem = 3,
    };

    // Animation index of the spinning gold coin.
    static constexpr int kGoldAnimation = 4;
    static constexpr float kStoneScale = 0.6f;
    static constexpr int kCollectSound = 32;
    // Seconds a landed coin waits before it collects itself.
    static constexpr float kSelfCollectDelay = 0.5f;
    static constexpr const char* kGoldFont = "UI/font_gold.fnt";
    static constexpr const char* kGemImageKey = "Diamond_Image";
    static constexpr const char* kStoneTextKey = "StoneAcquire";

    // ---- fields ----
    // The picture (a child, retained), or null when it is missing. A picture
    // can leave by itself (an effect without its record ends at once), so
    // the coin reads it through Picture().
    eng::Node* image = nullptr;
    Number value;  // gold; the weapon or hero index; the gem count
    State state = Flying;
    int kind = Gold;

    // Autoreleased; the scene that adds it keeps it.
    static BattleCoin* create(int kind, Number value);
    ~BattleCoin() override;
    bool init(int coinKind, Number coinValue);

    // The swipe test at a world point: a landed coin under it is collected
    // at its next action step.
    void CheckTouch(const eng::Vec2& point);
    // Collection; a coin already collected does nothing.
    void RemoveCoin();
    // Landed: a gold coin's spin stops on its first frame.
    void StopAnimation();
    void ChangeState(State next);
    // The floating text of the collection, or none.
    void CreateMoneyText();

    // The floating text while it shows, or null.
    eng::Node* getMoneyText() const { return moneyText_; }

private:
    // The picture while it is still on the coin; one that has left is let go.
    eng::Node* Picture();
    // Takes the picture off the coin and lets it go.
    void DropPicture();

    eng::Node* moneyText_ = nullptr;  // a child
};
