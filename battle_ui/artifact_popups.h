#pragma once
// The artifact screens of the tap HUD, bought, raised and sold with rebirth
// stones: the artifact popup with its owned rows and the random box
// (PopupActifact, registry key 12), the dictionary of every artifact
// (ActifactDictionary with ActifactList rows), the information popup of one
// owned artifact with its upgrade and sale (PopupActifactInfo, key 13) and
// the stones a sale returned (PopupActifactSell).
//
// Purchases are the layer's actions and wait for the server; the per-frame
// refreshes then show the new records. A dark button ignores taps: that is
// how too few stones, a missing box price and the top level are refused.
// Labels are rewritten only when their value changed; the cached ints and
// Numbers start at -1. The dictionary and the sale result are children of
// the artifact popup and go with it. Main thread only.
#include <memory>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "core/number.h"
#include "core/resource_records.h"
#include "engine/scroll_view.h"
#include "engine/widgets.h"

class BattleUILayer::PopupActifact : public BattlePopupRoot {
public:
    class ActifactOwnList;
    class ActifactDictionary;
    class PopupActifactInfo;
    class PopupActifactSell;

    enum ButtonType : int { Dictionary = 0, Gacha = 1, Help = 2, Exit = 3 };
    static constexpr int kChildZ = 5;
    static constexpr int kBoxEffect = 1004;
    static constexpr int kArtifactHelpText = 8;
    static constexpr int kSoundBox = 59;
    static constexpr int kRowsShown = 4;
    static constexpr int kNewMarkArtifact = 2;

    using BattlePopupRoot::Init;
    void Init(UILayer* layer) override;
    void Update() override;
    // Children, rows and the new mark go, then out of the registry.
    void Clear() override;
    void InitList();
    void ClearList();
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    void CreatePopupDictionary();
    void CreatePopupActifactSell(int stones, Callback callback);
    // The box's answer was applied: the announcement, input back.
    void CreateEffectAfterOpen();
    // A child popup went by itself.
    void ForgetChild(UIRoot* child);

    BattleUILayer* owner = nullptr;
    eng::BitmapText* stonesLabel = nullptr;      // "Txt_RebirthScalp_Value"
    eng::BitmapText* countLabel = nullptr;       // "Pnl_ArtifactInfo"/"Txt_GetArtifact_Value"
    eng::BitmapText* bonusLabel = nullptr;       // "Pnl_ArtifactInfo"/"Txt_ArtifactDmgSum_Value"
    eng::BitmapText* priceLabel = nullptr;       // "Pnl_ArtifactGacha"/"Txt_SpedRebirthScalp_Value"
    eng::BitmapText* priceCaption = nullptr;     // "Pnl_ArtifactGacha"/"Txt_SpedRebirthScalp"
    eng::BitmapText* allOwnedLabel = nullptr;    // "Pnl_ArtifactGacha"/"Txt_AllArtifactGet"
    eng::Button* gachaButton = nullptr;          // "Pnl_ArtifactGacha"/"Btn_ArtifactGacha"
    eng::BitmapText* noArtifactLabel = nullptr;  // "Txt_NoArtifact"
    eng::ListView* list = nullptr;               // "ListView"
    eng::Widget* effectPos = nullptr;            // "Pos_Effect"
    std::vector<ActifactOwnList*> rows;
    std::vector<Resource::Statue*> shown;  // the owned list the rows show
    std::vector<UIRoot*> children;         // dictionary and sale result
    Number lastStones = Number(-1);
    Number lastPrice = Number(-1);
    int lastBonus = -1;
    int lastCount = -1;
    bool lastAffordable = false;

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// One owned artifact: level, bonus, ability and its upgrade.
class BattleUILayer::PopupActifact::ActifactOwnList : public UIListRoot {
public:
    enum ButtonType : int { Info = 0, Levelup = 1 };

    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* popup, eng::Widget* row) override;
    void Update(Resource::Statue* statue);
    // The base only when the state changes.
    void setEnabled(bool enabled) override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);

    BattleUILayer* owner = nullptr;
    eng::Widget* imageHolder = nullptr;       // "Frame_Artifact"/"Pos_Artifact_Image"
    eng::BitmapText* nameLabel = nullptr;     // "Txt_ArtifactName"
    eng::BitmapText* abilityLabel = nullptr;  // "Txt_Ability_Value"
    eng::BitmapText* damageLabel = nullptr;   // "Txt_DmgIncrease_Value"
    eng::BitmapText* levelLabel = nullptr;    // "Txt_ArtifactLevel"
    eng::Widget* newMark = nullptr;           // "Img_New"
    eng::Button* infoButton = nullptr;        // "Btn_Info"
    eng::Button* levelupButton = nullptr;     // "Btn_Levelup"
    eng::BitmapText* upgradePrice = nullptr;  // its "Txt_Upgrade_Price"
    eng::BitmapText* upgradeValue = nullptr;  // its "Txt_Value"
    Resource::Statue* statue = nullptr;       // the artifact last shown
    int lastLevel = -1;
    bool rowEnabled = true;
};

// Every artifact, owned or not.
class BattleUILayer::PopupActifact::ActifactDictionary : public UIPopupRoot {
public:
    class ActifactList;

    using UIPopupRoot::Init;
    void Init(UILayer* layer) override;
    void Clear() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);

    PopupActifact* owner = nullptr;
    eng::ListView* list = nullptr;  // "ListView"
    std::vector<ActifactList*> rows;
};

class BattleUILayer::PopupActifact::ActifactDictionary::ActifactList : public UIListRoot {
public:
    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* dictionary, eng::Widget* row, int statueIndex, bool owned);
};

// One owned artifact: its story, upgrade and sale (registry key 13, z 6).
class BattleUILayer::PopupActifact::PopupActifactInfo : public BattlePopupRoot {
public:
    enum ButtonType : int { BuyGem = 0, Levelup = 1, Sell = 2, Exit = 3 };
    static constexpr int kEventSell = 15;

    using BattlePopupRoot::Init;
    virtual void Init(UILayer* layer, Resource::Statue* statue);
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);

    BattleUILayer* owner = nullptr;
    Resource::Statue* statue = nullptr;
    eng::BitmapText* stonesLabel = nullptr;     // "Txt_RebirthScalp_Value"
    eng::BitmapText* gemsLabel = nullptr;       // "Txt_Gem_Value"
    eng::Button* sellButton = nullptr;          // "Btn_SellArtifact"
    eng::BitmapText* sellPriceLabel = nullptr;  // its "Txt_Upgrade_Price"
    eng::BitmapText* levelLabel = nullptr;      // "Pnl_ArtifactInfo"/"Txt_ArtifactLevel"
    eng::BitmapText* abilityLabel = nullptr;    // "Pnl_ArtifactInfo"/"Txt_Ability_Value"
    eng::Button* levelupButton = nullptr;       // "Pnl_ArtifactInfo"/"Btn_Levelup"
    eng::BitmapText* upgradePrice = nullptr;    // its "Txt_Upgrade_Price"
    eng::BitmapText* upgradeValue = nullptr;    // its "Txt_Value"
    eng::BitmapText* paybackLabel = nullptr;    // "Panel_Inner2"/"Txt_RebirthScalp_Value"
    int lastStones = -1;
    int lastGems = -1;
    int lastLevel = -1;
    int lastSellPrice = -1;
    int lastPayback = -1;

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// The stones a sale returned.
class BattleUILayer::PopupActifact::PopupActifactSell : public UIPopupRoot {
public:
    using UIPopupRoot::Init;
    virtual void Init(UILayer* layer, Number stones);
    void Clear() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);

    PopupActifact* owner = nullptr;
};
