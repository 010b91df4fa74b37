#pragma once
// One mastery of a hero's info tab ("HeroIn_Mastery_List"): its level, name
// and effect, and the information button that opens the mastery popup. The
// hero detail view and the not-owned hero popup list it. The button is bright
// only for an owned hero's learnable mastery. Main thread only.
#include "battle_ui/inner_character.h"
#include "core/resource_records.h"
#include "engine/widgets.h"

class BattleUILayer::InnerCharacter::InfoPanel::MasteryList : public UIListRoot {
public:
    enum ButtonType : int { Info = 0 };

    // The row template; null when the layout is missing.
    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* parent, eng::Widget* row) override;
    void Update(Resource::Mastery* mastery);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);

    eng::BitmapText* levelText = nullptr;    // "Txt_Train_Lv"
    eng::BitmapText* nameText = nullptr;     // "Txt_Train_Name"
    eng::BitmapText* contentText = nullptr;  // "Txt_Train_Content"
    eng::Button* infoButton = nullptr;       // "Btn_Info"
    Resource::Mastery* mastery = nullptr;    // the mastery shown
    int lastLevel = -1;
    bool lastLearnable = true;
};
