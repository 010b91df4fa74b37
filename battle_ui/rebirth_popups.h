#pragma once
// The rebirth popups of the tap HUD: the stone preview with its three help
// popups (PopupRebirth, RebirthHelp), the super-rebirth confirmation with its
// gem price (PopupSuperRebirth) and what a rebirth gave (RebirthResult).
//
// The preview is recomputed every frame from the run the player would give
// up; each label is rewritten only when its value changed. The stones both
// rebirth kinds report are the preview total taken when the button was
// pressed, not a figure of the server. The super ratio is shown as a whole
// number. Help popups are children of the rebirth popup and go with it.
// Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "core/number.h"
#include "engine/widgets.h"

// The parts of the stone preview, from the run given up.
struct RebirthPreview {
    int touchBasic = 0;        // (L - 500) / 50 + 1
    int touchCoefficient = 0;  // (L - 500) / 500 + 1
    Number touchBonus;
    int heroCount = 0;
    int gradeSum = 0;
    int stageScore = 0;
    Number heroBasic;  // raised to 1
    Number heroCoefficient;
    Number heroBonus;
    int stageCoefficient = 1;
    int artifactPercent = 0;
    Number total;

    // From the tap level, the stage level, the owned heroes, their grade sum
    // and the artifacts' rebirth-stone percent.
    static RebirthPreview Compute(int tapLevel, int stageLevel, int heroes, int gradeSum,
                                  int artifactPercent);
    // The same over the player state of now.
    static RebirthPreview FromGame();
};

class BattleUILayer::PopupRebirth : public BattlePopupRoot {
public:
    class RebirthHelp;
    class RebirthResult;

    enum ButtonType : int {
        TouchHelp = 0,
        HeroHelp = 1,
        StageHelp = 2,
        Help = 3,
        BuyGem = 4,
        SuperRebirth = 5,
        Rebirth = 6,
        Exit = 7,
    };
    static constexpr int kHelpZ = 5;
    static constexpr int kRebirthHelpText = 7;
    static constexpr int kRebirthEffect = 1003;
    static constexpr int kSoundRebirth = 58;

    using BattlePopupRoot::Init;
    void Init(UILayer* layer) override;
    void Update() override;
    // The help popups first, then out of the registry and the base teardown.
    void Clear() override;
    void UpdateRebirthStone();
    void CreateRebirthHelp(int helpType);
    // The rebirth's answer was applied: sound 58 and the effect under its anchor.
    void PlayEffect(int rebirthType, Number stones);
    // The effect ended: this popup closes, the result opens, input is back.
    void EndEffect(int rebirthType, Number stones);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    // A help popup went by itself.
    void ForgetHelp(RebirthHelp* help);

    BattleUILayer* owner = nullptr;
    eng::BitmapText* gemLabel = nullptr;         // "Txt_Gem_Value"
    eng::BitmapText* touchLabel = nullptr;       // "Pnl_TouchLevelBonus"/"Txt_RebirthScalp_Value"
    eng::BitmapText* heroLabel = nullptr;        // "Pnl_HeroLevelBonus"/"Txt_RebirthScalp_Value"
    eng::BitmapText* stageLabel = nullptr;       // "Pnl_StageLevelBonus"/"Txt_RebirthScalp_Value"
    eng::BitmapText* artifactLabel = nullptr;    // "Pnl_ArtifactBonus"/"Txt_RebirthScalp_Value"
    eng::BitmapText* totalLabel = nullptr;       // "Pnl_Total"/"Txt_RebirthScalp_Value"
    eng::BitmapText* superPriceLabel = nullptr;  // "Btn_SuperRebirth"/"Txt_Upgrade_Price"
    eng::Widget* effectPos1 = nullptr;           // "EffectPos1": the normal rebirth
    eng::Widget* effectPos2 = nullptr;           // "EffectPos2": the super rebirth
    int lastGems = -1;
    int lastStageCoefficient = -1;
    int lastArtifactPercent = -1;
    Number lastTouchBonus = Number(0);
    Number lastHeroBonus = Number(0);
    Number total = Number(0);
    std::vector<RebirthHelp*> helps;

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// Explains one part of the preview: 0 touch, 1 hero, 2 stage.
class BattleUILayer::PopupRebirth::RebirthHelp : public UIPopupRoot {
public:
    enum HelpType : int { Touch = 0, Hero = 1, Stage = 2 };

    using UIPopupRoot::Init;
    virtual void Init(UILayer* layer, HelpType helpType);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);
    // Tells the rebirth popup, then the base teardown.
    void Clear() override;

    PopupRebirth* owner = nullptr;
    HelpType helpType = Touch;
};

// What the rebirth gave: the stones, the artifact and super bonuses.
class BattleUILayer::PopupRebirth::RebirthResult : public UIPopupRoot {
public:
    static constexpr int kSoundResult = 48;

    using UIPopupRoot::Init;
    virtual void Init(UILayer* layer, int rebirthType, Number stones);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);
    // The effect animation stopped, then the base teardown.
    void Clear() override;

    eng::BitmapText* stonesLabel = nullptr;    // "Pnl_FinalRebirthScalp"/"Txt_Value"
    eng::BitmapText* superLabel = nullptr;     // "Txt_CashIncrease_Value"
    eng::BitmapText* artifactLabel = nullptr;  // "Txt_ArtifactIncrease_Value"
};

// The super-rebirth confirmation (flag 7, z 10): the stones the rebirth gives
// and its gem price.
class BattleUILayer::PopupSuperRebirth : public UIPopupRoot {
public:
    enum ButtonType : int { Ok = 0, Cancel = 1 };
    static constexpr int kFlag = 7;

    using UIPopupRoot::Init;
    // `stones` is the preview total; the ratio is applied here.
    void Init(UILayer* layer, Number stones, Callback callback);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);

    BattleUILayer* owner = nullptr;
    Callback callback;
    eng::Button* okButton = nullptr;        // "Panel_Ok_Or_Cancel"/"Btn_Ok"
    eng::Button* cancelButton = nullptr;    // "Panel_Ok_Or_Cancel"/"Btn_Cancel"
    eng::BitmapText* valueLabel = nullptr;  // "Txt_Value"
};

// The super ratio the popups show: the rule's ratio as a whole number.
int SuperRebirthRatioShown();
