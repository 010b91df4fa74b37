#pragma once
// The battle screen's chance events and the where-to-get rows:
//
// - EventGoblin (z 9): the goblin's announcement, one play of its layout
//   animation, then it clears itself. It takes no input.
// - PopupGoblinReward (z 6): what a beaten or fled goblin gave, a gem row,
//   then hero stones, then weapon stones, each in index order; its panel
//   appears after the effect's first 0.6 s.
// - PopupFairyAD (z 5): the fairy's gold offered for watching an
//   advertisement; the gold is granted whether or not the advertisement
//   shows.
// - GetItemList: a row telling where stones come from (a world stage, the
//   goblin, the chest shop), made by UIHelper::CreateGetItemList.
//
// None of them sets a popup flag, so the back key leaves them; those the
// layer hangs on itself go with the layer. Main thread only.
#include <string>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "core/number.h"
#include "engine/scroll_view.h"
#include "engine/widgets.h"

class BattleUILayer::EventGoblin : public UIRoot {
public:
    static constexpr int kSoundAppear = 29;

    using UIRoot::Init;
    void Init(UILayer* layer) override;
    // The animation stopped first, then the base teardown.
    void Clear() override;
};

class BattleUILayer::PopupGoblinReward : public UIPopupRoot {
public:
    class GoblinRewardList;

    static constexpr int kRewardEffect = 986;
    static constexpr float kPanelDelay = 0.6f;
    static constexpr int kGoblinsPerDay = 5;
    static constexpr int kGoblinQuest = 4;

    using UIPopupRoot::Init;
    virtual void Init(UILayer* layer, const GoblinRewardData* reward);
    // The panel shows with the bounce opening.
    void AfterEffect();
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);
    void Clear() override;

    eng::Button* confirmButton = nullptr;    // "Btn_Confirm"
    eng::BitmapText* goldLabel = nullptr;    // "Txt_Reward_1_Value"
    eng::BitmapText* remainLabel = nullptr;  // "Txt_GoblinAppear_Value"
    eng::ListView* list = nullptr;           // "ListView"
    eng::Widget* noRewardLabel = nullptr;    // "Txt_Reward_No"
    std::vector<GoblinRewardList*> rows;
};

// One reward row: its picture and count.
class BattleUILayer::PopupGoblinReward::GoblinRewardList : public UIListRoot {
public:
    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* popup, eng::Widget* row, std::string picture, int count);
};

class BattleUILayer::PopupFairyAD : public UIPopupRoot {
public:
    enum ButtonType : int { Watch = 0, Cancel = 1 };

    PopupFairyAD() : gold(0) {}
    using UIPopupRoot::Init;
    virtual void Init(UILayer* layer, Number gold);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    // Banner 4 with the gold, the gold past the storage, the user-data sync.
    void ADSComplete();

    BattleUILayer* owner = nullptr;
    Number gold;
    eng::Button* watchButton = nullptr;   // "Btn_Confirm"
    eng::Button* cancelButton = nullptr;  // "Btn_Cancel"
};

// A where-to-get row; base UIRoot, it keeps its kind only.
class BattleUILayer::GetItemList : public UIRoot {
public:
    enum Kind { Stage = 0, Goblin = 1, RandomBox = 2 };
    static constexpr int kEventEvolveGo = 11;

    using UIRoot::Init;
    void InitWithStage(UILayer* layer, UIRoot* parent, int area, int stage, TouchHandler callback);
    // Kind 0 only: the texts, the lock and the button for that stage.
    void ChangeStage(int area, int stage, TouchHandler callback);
    void ButtonCallbackStage(eng::Widget* sender, eng::TouchEventType event, int area, int stage,
                             const TouchHandler& callback);
    void InitWithGoblin(UILayer* layer, UIRoot* parent);
    void InitWithRandomBox(UILayer* layer, UIRoot* parent, TouchHandler callback);
    void ButtonCallbackRandomBox(eng::Widget* sender, eng::TouchEventType event,
                                 const TouchHandler& callback);

    int kind = -1;
};
