#pragma once
// The world map's introduction: a one-time announcement (flag 21 stays set,
// so the back key does nothing) and a two-touch guide over the world map.
// The device flag is set when the guide starts, so quitting during it does
// not bring the announcement back.
//
// Main thread only.
#include "battle_ui/battle_ui_layer.h"

// The announcement: its button starts the guide and closes it.
class BattleUILayer::PopupTutorialWorld : public UIPopupRoot {
public:
    static constexpr int kSoundOpen = 15;
    static constexpr int kSoundButton = 2;

    using UIPopupRoot::Init;
    void Init(UILayer* layer) override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);

    eng::Button* confirm = nullptr;  // "Btn_Confirm"
};

// The guide: two panels shown in turn, each touched once; a touched panel
// stays dark for half a second so a double touch counts once.
class BattleUILayer::TutorialWorld : public UIRoot {
public:
    static constexpr int kSteps = 2;
    static constexpr int kIndicator = 993;
    static constexpr float kTouchGuardSeconds = 0.5f;

    using UIRoot::Init;
    void Init(UILayer* layer) override;
    // Shows the step's panel once; past the last step the guide removes
    // itself and touches nothing after.
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);

    // ---- fields, in this order ----
    int step = 0;
    int shownStep = -1;
    eng::Widget* panels[kSteps] = {};      // "Touchable_ChulJung3", "Touchable_ChulJung4"
    eng::Widget* indicators[kSteps] = {};  // "Pos_Indicate_ChulJung3", "_4"
    eng::Widget* blockPanel = nullptr;     // "Untouchable"
};
