#pragma once
// The tabs of the hero detail view (BattleUILayer::InnerCharacter): each is a
// part of the view, built by the view's Init and driven by its Update while
// its tab is shown. The info tab's mastery row is also listed by the
// not-owned hero popup.
//
// Main thread only.
#include "battle_ui/battle_ui_layer.h"

// The base of the three tabs.
class BattleUILayer::InnerCharacter::Panel : public UIRoot {
public:
    using UIRoot::Init;
    using UIRoot::Update;
    void Init(UILayer* layer, UIRoot* parent) override = 0;
    virtual void Update(Resource::Character* hero) = 0;
};

// Tab 0: stats, active skill, masteries, wake-up.
class BattleUILayer::InnerCharacter::InfoPanel : public BattleUILayer::InnerCharacter::Panel {
public:
    class MasteryList;  // one mastery row ("HeroIn_Mastery_List")
};
