#pragma once
// The battle screen's parts that later screens fill in, as minimal classes
// with just the calls the layer makes on them, so that the layer's registry,
// flags, back key and frame update are whole now:
//
// - StandInPopup: named after the popup class it stands for (PopupMoney,
//   PopupMinePlace, PopupExchange, ...), an empty popup whose "Main" panel
//   holds one button "Btn_0". It keeps the call it was opened with
//   (`opened`) and records every press of its button handler (`presses`,
//   the button types); the back key presses these buttons as it would the
//   real ones. A result popup without a flag also closes on its button.
// - The tutorial root (which takes no touch, so a first run's battle plays
//   on): an empty part that counts its updates.
//
// A part that goes tells the layer (ForgetPart), which drops its field.
//
// Main thread only.
#include <string>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "engine/widgets.h"

class BattleUILayer::StandInPopup : public BattleUILayer::BattlePopupRoot {
public:
    explicit StandInPopup(std::string name) : name(std::move(name)) {}

    using BattlePopupRoot::Init;
    // The empty popup of the layer, named after the class; not added.
    virtual void Init(UILayer* layer);
    // A bright sender's touch end is recorded with its button type.
    virtual void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);
    // Tells the layer, then the registry popup's teardown.
    void Clear() override;

    std::string name;
    std::string opened;             // the factory call, such as "PopupMinePlace(2)"
    eng::Button* button = nullptr;  // "Btn_0"
    std::vector<int> presses;
    BattleUILayer* owner = nullptr;
    // A result popup with no flag closes on its button (Scale, sound 2).
    bool closesOnButton = false;
};

// An empty screen part named after its class, hung on the layer by Init.
class BattleUILayer::StandInPart : public UIRoot {
public:
    explicit StandInPart(std::string name) : name(std::move(name)) {}
    using UIRoot::Init;
    void Init(UILayer* layer) override;
    void Update() override;

    std::string name;
    int updates = 0;
};

// ---- tutorials ----
// The scripted tutorial: takes no touch.
class BattleUILayer::TutorialRoot : public StandInPart {
public:
    TutorialRoot() : StandInPart("TutorialRoot") {}
};
