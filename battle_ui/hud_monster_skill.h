#pragma once
// The battle HUD's monster bar and skill bar, on the shared widgets:
//
// - MainMonster (a CommonMonster): the monster's name with the stage level,
//   hit points, the boss timer or the stage goal, the combo counter with its
//   three layout animations, the stage milestone effects (none on the first
//   frame), and a row of buff icons (BuffIconList: the daily gold bonus
//   first, then a running fairy skill, whose start also raises a banner).
// - MainSkill (a CommonSkill): the five placed heroes' skill icons; a ready
//   icon fires its hero's skill on tap; the info button opens PopupSkill.
// - PopupSkill (a CommonPopupSkill): registry key 5, popup flag 3.
//
// Both bars take the place of their guide widget in the layer's root layout
// and read the layer's battle scene. Main thread only.
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "core/resource_records.h"
#include "core/share_records.h"
#include "ui/common_widgets.h"

class BattleUILayer::MainMonster : public CommonMonster {
public:
    enum ComboState : int { NoCombo = 0, ComboRunning = 1, ComboExpiring = 2, ComboNone = 3 };
    // The combo counts as about to expire from this time on (20/3 s).
    static constexpr float kComboExpireSeconds = 20.0f / 3.0f;
    static constexpr int kZSceneEffect = 53;
    static constexpr int kEffectMilestone = 998;  // a stage level ending in 1
    static constexpr int kEffectStage = 100;      // any other new stage level
    static constexpr int kEffectBoss = 101;
    static constexpr int kEffectBest1 = 979;  // a new best ending in 1, past 100
    static constexpr int kEffectBest6 = 980;  // a new best ending in 6, past 100
    static constexpr int kBestEffectMinLevel = 100;
    static constexpr int kAlarmFairySkill = 2;

    // One buff icon ("Buff_Icon").
    class BuffIconList : public UIListRoot {
    public:
        enum Type : int { DailyGold = 0, FairySkill = 1, None = 2 };
        static constexpr const char* kDailyGoldImage = "Buff_dailygold.png";

        using UIListRoot::Init;
        static eng::Widget* getWidget();
        void Init(UILayer* layer, UIRoot* parent, eng::Widget* row) override;
        void Update(Type t);
        // "1H 2M 5S": hours and minutes only when above 0.
        static std::string RemainText(int seconds);

        eng::Widget* icon = nullptr;         // "Buff_Img"
        eng::Widget* imagePos = nullptr;     // "Pos_Img"
        eng::Widget* tooltip = nullptr;      // "Pnl_ToolTip"
        eng::BitmapText* name = nullptr;     // "Txt_Buff_Name"
        eng::BitmapText* content = nullptr;  // "Txt_Content"
        eng::BitmapText* time = nullptr;     // "Txt_Buff_Time"
        Type type = None;
        int lastDailyGold = -1;
    };

    using CommonMonster::Init;
    using CommonMonster::Update;
    void Init(UILayer* layer) override;
    void Update() override;
    void CheckStage();
    void UpdateBuff();
    void ClearBuff();
    void Clear() override;

    BattleUILayer* owner = nullptr;
    eng::ListView* buffList = nullptr;  // "ListView"
    std::vector<BuffIconList*> buffRows;
    int lastStageLevel = -1;
    int lastTopStageLevel = 0;
    bool firstFrameSeen = false;
    const Share::Stage* lastStage = nullptr;
    int comboState = ComboNone;
    const Resource::ActiveSkill* lastFairySkill = nullptr;
    int lastComboCount = 0;
};

class BattleUILayer::MainSkill : public CommonSkill {
public:
    enum ButtonType : int { Icon = 0, SkillInfo = 1 };
    static constexpr int kSoundSkillTap = 21;
    static constexpr int kEffectSkillEnding = 106;
    static constexpr float kEndingSeconds = 3.0f;

    class SkillIcon : public CommonSkill::SkillIcon {
    public:
        using CommonSkill::SkillIcon::Update;
        virtual void Update();
    };

    using CommonSkill::Init;
    void Init(UILayer* layer) override;
    void OnEnter() override;
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type, int index);
    void RunBalloonAction();

    BattleUILayer* owner = nullptr;
    eng::Widget* balloon = nullptr;  // "Doumi_Skill"
    SkillIcon icons[kSlotCount];
};

class BattleUILayer::PopupSkill : public CommonPopupSkill {
public:
    using CommonPopupSkill::Init;
    using CommonPopupSkill::Update;
    void Init(UILayer* layer) override;
    void Update() override;
    // Out of the registry, flag 3 cleared, then the popup teardown.
    void Clear() override;
};
