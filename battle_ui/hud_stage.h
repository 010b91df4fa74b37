#pragma once
// The stage strip at the top of the battle screen: 15 stage buttons centred
// on the current stage that scroll in 60-point slots (0.08 s a slot, at most
// five slots animated: a longer move jumps first), the previous and next
// buttons that scroll by five, the stage name and level, the party's damage
// and tap damage, the goblin gauge that calls the goblin event when full,
// the day's goblin count, and the minimise and auto-move switches with their
// hint balloons.
//
// The part takes the place of its guide widget in the layer's root layout
// and reads the layer's battle scene (nothing scene-bound happens without
// one). Main thread only.
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "core/number.h"
#include "core/share_records.h"
#include "engine/geometry.h"
#include "engine/widgets.h"
#include "ui/ui_root.h"

class BattleUILayer::MainStage : public UIRoot {
public:
    enum GoblinState : int { Uncharged = 0, Charged = 1 };
    enum CheckBoxType : int { Minimize = 0, AutoMove = 1 };
    enum ButtonType : int { Scroll = 1 };

    static constexpr int kButtonCount = 15;
    static constexpr int kCentreIndex = 7;
    static constexpr int kSlotWidth = 60;
    static constexpr float kStepSeconds = 0.08f;
    static constexpr int kMaxAnimatedSteps = 5;
    static constexpr int kScrollStep = 5;
    static constexpr int kGoblinsPerDay = 5;
    static constexpr int kGoblinQuestType = 4;
    static constexpr int kRaidAnnounceLevel = 199;

    // One button of the strip.
    class StageButton {
    public:
        enum EffectType : int { Current = 0, Newest = 1, NewestEarly = 2 };
        static constexpr int kEffects[3] = {9, 8, 1000};
        // Effect 2 shows while the stage level is at most this.
        static constexpr int kEarlyStageMax = 50;

        void Init(BattleUILayer* layer, eng::Button* button);
        void Set(int stage);
        void Set();
        void CheckCurStage(int current);
        void CreateEffect(EffectType type);
        void RemoveEffect(EffectType type);
        void ButtonCallback(eng::Widget* sender, eng::TouchEventType event);

        BattleUILayer* owner = nullptr;
        eng::Button* button = nullptr;
        eng::BitmapText* number = nullptr;  // "Txt_Stage_Number"
        eng::Widget* glow = nullptr;        // "Img_Current_Stage_Glow"
        eng::Widget* effectPos[3] = {};     // "EffectPos_1" to "_3"
        int stage = 0;
        const Share::Stage* record = nullptr;
    };

    MainStage() = default;
    ~MainStage() override;

    using UIRoot::Init;
    void Init(UILayer* layer) override;
    void OnEnter() override;
    void Update() override;
    void ChangeGoblinState(GoblinState state);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type, int dir);
    void CheckBoxCallback(eng::Widget* sender, eng::CheckBoxEventType event, CheckBoxType type);
    void RunAutoMoveBalloonAction(int n);
    void RunUIMinBalloonAction(int n);
    void setEnabled(bool on) override;

    void JumpTo(int centre);
    void MoveBy(int n);
    void MoveTo(int target);
    void MoveEnd(int diff);

    BattleUILayer* owner = nullptr;
    eng::BitmapText* damageLabel = nullptr;       // "txt_DPS_number"
    eng::BitmapText* tapLabel = nullptr;          // "txt_Tap_Dmg_Number"
    eng::BitmapText* stageName = nullptr;         // "Txt_Stage_Name"
    eng::BitmapText* stageLevel = nullptr;        // "Txt_Stage_Level"
    eng::LoadingBar* goblinGauge = nullptr;       // "ProgressBar_Fever"
    eng::CheckBox* minimizeBox = nullptr;         // "CheckBox_Minimize_UI"
    eng::CheckBox* autoMoveBox = nullptr;         // "CheckBox_Auto_Stage_Move"
    eng::Button* prevButton = nullptr;            // "Btn_Stage_Prev"
    eng::Button* nextButton = nullptr;            // "Btn_Stage_Next"
    eng::Layout* strip = nullptr;                 // "Stage_Btn_Panel"
    eng::Widget* goblinUncharged = nullptr;       // "Img_Goblin_Uncharged"
    eng::Widget* goblinCharged = nullptr;         // "Img_Goblin_Charged"
    eng::Widget* tooltip = nullptr;               // "Pnl_ToolTip"
    eng::BitmapText* goblinCountLabel = nullptr;  // "Txt_RemainGoblin_Value"
    eng::Widget* expiredMark = nullptr;           // "Fever_Expired"
    eng::Widget* autoMoveBalloon = nullptr;       // "Doumi_AutoMove"
    eng::Widget* minimizeBalloon = nullptr;       // "Doumi_UIMinimize"
    eng::Widget* goblinBalloon = nullptr;         // "Doumi_GoblinGauge"
    int autoMoveBalloonCount = 0;
    int minimizeBalloonCount = 0;
    Number lastDamage = Number(-1);
    Number lastTapDamage = Number(-1);
    int lastStageLevel = -1;
    // The stage level the announcements last saw: only a real change opens
    // one (a forced refresh of the buttons does not).
    int lastAnnouncedLevel = -1;
    const Share::Stage* lastStage = nullptr;
    bool lastAutoMove = false;
    bool uiShown = true;
    int lastGoblinGauge = -1;
    int lastGoblinCount = -1;
    std::vector<StageButton*> buttons;  // left to right
    eng::Vec2 home;                     // the template "Btn_Stage"
    bool ready = true;
    GoblinState goblinState = Uncharged;
    int centre = 0;

private:
    eng::Vec2 SlotPosition(int i) const;
    int StageLevel() const;
};
