#pragma once
// The raid's party selection, the second view of the raid panel: every owned
// hero as a button (rows of three), the chosen hero's details and raid stats,
// the party's five slots, the party's total raid stats and today's boss
// abilities; it refuses heroes the boss is immune to and starts the raid,
// free while today's free tries last, then for gems after a confirmation.
// The raid help popup (WorldBossHelpPopup) lists the raid mastery grades.
//
// Each time the view is shown it starts with no hero chosen, every button
// plain and GameData's raid party emptied; its slots were emptied when it was
// last hidden, so a new party is picked every time. The per-frame update
// runs only while the view is shown.
//
// Main thread only.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "battle_ui/alarms_help.h"
#include "battle_ui/raid_lobby.h"
#include "core/number.h"
#include "ui/common_widgets.h"

class BattleUILayer::MenuWorldMap::BossRaidPanel::WorldBossSelectPanel : public UIRoot {
public:
    enum ButtonType : int {
        Start = 0,
        Join = 1,
        Leave = 2,
        StatInfo = 3,
        HeroStats = 4,
        HeroFrame = 5,
        Weapon = 6,
        Hero = 7,
        Slot = 8,
        Back = 9,
    };
    enum PlaceState : int { Selected = 0, NoSelection = 1 };
    static constexpr int kSlots = 5;
    static constexpr int kHeroesPerRow = 3;
    static constexpr int kTotalStatRows = 10;
    static constexpr int kHelpPartyStats = 11;
    static constexpr int kSoundButton = 2;
    static constexpr int kSoundStart = 22;
    static constexpr int kSoundLeave = 33;

    class WorldBossHeroButton;
    class WorldBossHeroStat;
    class WorldBossTotalHeroStat;
    class WorldBossHelpPopup;

    using UIRoot::Init;
    void Init(UILayer* layer, UIRoot* raidPanel) override;
    void Update() override;
    void setEnabled(bool on) override;
    void Clear() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type, int n);

    void InitCharacters();
    void InitTotalHeroStat();
    void InitHeroStat();
    void UpdateTotalStat();
    void UpdateUI();
    void InitUI();
    void HeroSelect(int button);
    void HeroJoin(int button);
    void HeroNotJoin(int slot);
    void HeroNotJoin(Resource::Character* hero);
    void AllHeroNotSelect();
    void InitSelectHero(int button);
    // The chosen hero's button, -1 when none is chosen.
    int GetSelectHeroIndex() const;
    // The hero in the slot, or null.
    Resource::Character* FindCharIndexToPlaceIndex(int slot) const;
    // True: today's boss refuses the chosen hero.
    bool CheckWorldbossImmune() const;
    void ChangeHeroPlace(PlaceState state);
    void ClearPlaceList();
    void ClearList();
    void ClearStatText();

    // The chosen hero's raid stats as (kind, text), one per value above 0, in
    // ascending kind.
    static std::vector<std::pair<int, std::string>> HeroStatEntries(
        const Resource::Character* hero);
    const std::map<int, Resource::Character*>& getParty() const { return party; }
    Resource::Character* getSelectedHero() const { return selectedHero; }

    struct SlotPanel {
        eng::Widget* panel = nullptr;  // "Pnl_SelectedHero%d"
        eng::Widget* icon = nullptr;   // "Img_Pos"
        eng::Widget* stars = nullptr;  // "Star_Panel"
    };

    // ---- fields, after the base ----
    BossRaidPanel* raidPanel = nullptr;
    BattleUILayer* owner = nullptr;
    std::vector<Resource::Character*> heroes;  // the owned heroes at Init
    std::vector<WorldBossHeroButton*> buttons;
    std::map<int, Resource::Character*> party;  // slot 1..5
    SlotPanel slots[kSlots];
    Resource::Character* selectedHero = nullptr;
    eng::ListView* heroList = nullptr;        // "ListView"
    eng::Widget* selectPanel = nullptr;       // "Pnl_SelctHero"
    eng::Widget* noSelectPanel = nullptr;     // "Pnl_NoSelectHero"
    eng::BitmapText* heroName = nullptr;      // "Txt_HeroName"
    eng::BitmapText* typeValue = nullptr;     // "Txt_TypeValue"
    eng::BitmapText* classValue = nullptr;    // "Txt_ClassValue"
    eng::BitmapText* wakeupValue = nullptr;   // "Txt_WakeupLevelValue"
    eng::Widget* heroStars = nullptr;         // "Star_Panel"
    eng::Widget* heroIcon = nullptr;          // "Img_HeroFrame" > "Img_Pos"
    eng::BitmapText* weaponName = nullptr;    // "Pnl_EquipedWeapon" > "Txt_WeaponName"
    eng::Widget* weaponIcon = nullptr;        // "Pnl_EquipedWeapon" > "Img_Pos"
    eng::ListView* heroAbility = nullptr;     // "ListView_HeroAbility"
    eng::Button* joinButton = nullptr;        // "Btn_SelectHero"
    eng::Button* leaveButton = nullptr;       // "Btn_CancelHero"
    eng::ListView* statList = nullptr;        // "Pnl_Stats" > "ListView_Stats"
    eng::BitmapText* touchValue = nullptr;    // "Pnl_StatSummary" > "Txt_TouchValue"
    eng::BitmapText* heroValue = nullptr;     // "Pnl_StatSummary" > "Txt_HeroValue"
    eng::Button* startButton = nullptr;       // "Btn_StartBattle"
    eng::Widget* freeFace = nullptr;          // "Pnl_Free"
    eng::Widget* gemFace = nullptr;           // "Pnl_Gem"
    eng::BitmapText* remainChance = nullptr;  // "Pnl_Free" > "Txt_RemainChanceValue"
    std::vector<WorldBossHeroStat*> heroStatRows;
    std::vector<WorldBossTotalHeroStat*> totalStatRows;
    int shownHero = -1;
    int shownGrade = -1;
    int shownWeapon = -1;
    int shownTries = -1;
    Number shownTap = Number(-1);
    Number shownDps = Number(-1);
    bool active = false;
};

// One owned hero: its icon, stars and marks.
class BattleUILayer::MenuWorldMap::BossRaidPanel::WorldBossSelectPanel::WorldBossHeroButton
    : public UIRoot {
public:
    // 0 plain, 1 chosen (glowing), 2 in the party (darkened).
    enum HeroButtonState : int { Plain = 0, Chosen = 1, InParty = 2 };

    using UIRoot::Init;
    void Init(UILayer* layer, UIRoot* panel, eng::Widget* cell, Resource::Character* hero);
    void Select(HeroButtonState state);
    // Drops the cell (the list owns it) and the part.
    void Clear() override;

    // ---- fields, after the base ----
    Resource::Character* hero = nullptr;
    eng::Widget* cell = nullptr;
    eng::Widget* icon = nullptr;   // "Pos_Img"
    eng::Widget* stars = nullptr;  // "Star_Panel"
    eng::Widget* dark = nullptr;   // "Selected_Dark"
    eng::Widget* glow = nullptr;   // "Img_Glow"
    HeroButtonState state = Plain;
};

// One raid stat of the chosen hero.
class BattleUILayer::MenuWorldMap::BossRaidPanel::WorldBossSelectPanel::WorldBossHeroStat
    : public UIListRoot {
public:
    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* parent, eng::Widget* row) override;
    void Update(int kind, const std::string& value);

    int kind = -1;
    std::string value;
    eng::BitmapText* label = nullptr;  // "Text_Exp"
    eng::BitmapText* data = nullptr;   // "Text_Data"
};

// One total raid stat of the party.
class BattleUILayer::MenuWorldMap::BossRaidPanel::WorldBossSelectPanel::WorldBossTotalHeroStat
    : public UIListRoot {
public:
    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* parent, eng::Widget* row, const std::string& label);
    void Update(const std::string& value);

    std::string value;
    eng::BitmapText* data = nullptr;  // "Text_Data"
};

// The raid mastery-grade help: a basic page and the grade table.
class BattleUILayer::MenuWorldMap::BossRaidPanel::WorldBossSelectPanel::WorldBossHelpPopup
    : public BattleUILayer::PopupHelp {
public:
    enum PanelType : int { Basic = 0, Stats = 1 };
    static constexpr int kHelpBasic = 10;
    static constexpr int kMasteryTypes = 13;

    class WorldBossHelpPopupStatList;

    using PopupHelp::Init;
    void Init(UILayer* layer, HelpType type) override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType button) override;
    void ChangePanelState(PanelType panel);
    void GroupCallback(int index);
    void ClearList();
    void Clear() override;

    PanelType getPanelState() const { return panelState; }

    // ---- fields, after the base ----
    CheckBoxGroup tabs;                 // "CheckBox_Basic", "CheckBox_Stats"
    eng::Widget* basicPanel = nullptr;  // "Pnl_Basic"
    eng::Widget* statsPanel = nullptr;  // "Pnl_Stats"
    std::vector<WorldBossHelpPopupStatList*> rows;
    PanelType panelState = Basic;
};

// One raid mastery type with its five grade values.
class BattleUILayer::MenuWorldMap::BossRaidPanel::WorldBossSelectPanel::WorldBossHelpPopup::
    WorldBossHelpPopupStatList : public UIListRoot {
public:
    static eng::Widget* getWidget();
    using UIListRoot::Init;
    // False (and nothing written) for a type outside 0 to 12.
    bool Init(UILayer* layer, UIRoot* popup, eng::Widget* row, int type);
    // The grade value as the row shows it, "" for a type outside 0 to 12.
    static std::string ValueText(int type, float grade);

    int type = 0;
};
