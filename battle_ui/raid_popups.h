#pragma once
// The five small popups of the daily raid: yesterday's result with the
// reward it earned, the table of ranking rewards, the raid concept, the
// nickname entry and the announcement that the raid is unlocked.
//
// Each is a single popup of the battle layer with its own popup flag; each
// opens with the Bounce animation and closes with Fade, clearing its flag.
// The back key presses their buttons (PressButton) as a player would; the
// announcement keeps flag 21 set, so the back key does nothing until it is
// confirmed. A popup that goes tells the layer (ForgetPart), which drops its
// field.
//
// Main thread only.
#include <string>

#include "battle_ui/battle_ui_layer.h"
#include "engine/widgets.h"
#include "ui/ui_root.h"

// Yesterday's place, damage and tries, and the reward of that place.
class BattleUILayer::PopupWorldbossYesterdayResult : public UIPopupRoot {
public:
    static constexpr int kFlag = 18;
    static constexpr int kSoundOpen = 16;
    // The reward item kinds.
    static constexpr int kRewardHero = 0;
    static constexpr int kRewardWeapon = 1;

    using UIPopupRoot::Init;
    void Init(UILayer* layer) override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);
    void PressButton(int type);
    void Clear() override;

    BattleUILayer* owner = nullptr;
    eng::Button* confirm = nullptr;  // "Panel" > "Btn_Confirm"
};

// The eight ranking reward grades, and this week's item.
class BattleUILayer::PopupWorldbossReward : public UIPopupRoot {
public:
    static constexpr int kFlag = 17;
    static constexpr int kGrades = 8;

    using UIPopupRoot::Init;
    void Init(UILayer* layer) override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);
    void PressButton(int type);
    void Clear() override;

    BattleUILayer* owner = nullptr;
    eng::Button* confirm = nullptr;  // "Panel" > "Btn_Confirm"
};

// The raid concept in four lines.
class BattleUILayer::PopupWorldbossMainAlert : public UIPopupRoot {
public:
    static constexpr int kFlag = 15;

    using UIPopupRoot::Init;
    void Init(UILayer* layer) override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);
    void PressButton(int type);
    void Clear() override;

    BattleUILayer* owner = nullptr;
    eng::Button* confirm = nullptr;  // "Btn_Confirm"
};

// The nickname entry: letters A to Z only, sent when it differs.
class BattleUILayer::PopupWorldbossNickName : public UIPopupRoot {
public:
    enum ButtonType : int { Ok = 0, Cancel = 1 };
    static constexpr int kFlag = 16;

    using UIPopupRoot::Init;
    void Init(UILayer* layer) override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);
    void TextFieldCallback(eng::Widget* sender, eng::TextFieldEventType event);
    // ASCII letters only, at least one; the length is not limited here.
    static bool CheckNickName(const std::string& name);
    void PressButton(int type);
    void Clear() override;

    BattleUILayer* owner = nullptr;
    std::string text;                     // typed so far
    eng::Button* okButton = nullptr;      // "Btn_Ok"
    eng::Button* cancelButton = nullptr;  // "Btn_Cancel"
    eng::TextField* field = nullptr;      // "TextField_24"
};

// The raid is unlocked: shown once per device; its button opens the world map.
class BattleUILayer::PopupTutorialWorldboss : public UIPopupRoot {
public:
    static constexpr int kFlag = 21;

    using UIPopupRoot::Init;
    void Init(UILayer* layer) override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);

    BattleUILayer* owner = nullptr;
    eng::Button* confirm = nullptr;  // "Btn_Confirm"
};
