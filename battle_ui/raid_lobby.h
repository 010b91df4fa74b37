#pragma once
// The raid panel of the world map: its frame (title, concept text, info and
// back buttons) holding two views, the lobby and the party selection
// (raid_party.h). The lobby shows today's boss with its three abilities,
// the time left in the raid day, the player's own record and three top-10
// ranking tabs (today, yesterday, medals), and leads to the party selection,
// the reward table, the raid quests and the nickname entry.
//
// The raid day: it is open while fewer than kOpenSeconds are left until the
// next day, so it is closed for the first six hours of each day.
//
// Rows are built once with the lobby and read their ranking entries every
// frame, so new ranking answers show without a rebuild. Texts are rewritten
// only when their value changed (caches start at -1, the open flag at true).
//
// Main thread only.
#include <string>
#include <vector>

#include "battle_ui/menu_world.h"
#include "core/game_data.h"
#include "core/number.h"
#include "ui/common_widgets.h"

struct WorldbossRankerData;

class BattleUILayer::MenuWorldMap::BossRaidPanel : public UIRoot {
public:
    enum State : int { Lobby = 0, PartySelection = 1 };
    enum ButtonType : int { RaidInfo = 0, Exit = 1 };
    static constexpr int kSoundButton = 2;

    class WorldBossMainPanel;
    class WorldBossSelectPanel;

    using UIRoot::Init;
    void Init(UILayer* layer, UIRoot* page) override;
    void ChangeState(State state);
    void Update() override;
    void setEnabled(bool on) override;
    void Clear() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);

    State getState() const { return state; }

    // ---- fields, after the base ----
    MenuWorldMap* page = nullptr;
    BattleUILayer* owner = nullptr;
    WorldBossMainPanel* mainPanel = nullptr;      // "Menu_World_BossRaid_Main"
    WorldBossSelectPanel* selectPanel = nullptr;  // "Menu_World_BossRaid_SelectHero"
    State state = Lobby;
};

// The lobby.
class BattleUILayer::MenuWorldMap::BossRaidPanel::WorldBossMainPanel : public UIRoot {
public:
    enum RankType : int { Today = 0, Yesterday = 1, Medal = 2 };
    enum TransAbility : int { Weak = 0, Immune = 1, Touch = 2 };
    enum ButtonType : int {
        BossInfo = 0,
        SelectHero = 1,
        ViewReward = 2,
        RaidAchieve = 3,
        NickName = 4
    };
    static constexpr int kRankTypes = 3;
    static constexpr int kRows = 10;
    // Seconds left in the day below which the raid is open (18 hours).
    static constexpr int kOpenSeconds = 64800;
    static constexpr int kHelpRaid = 9;

    class WorldBossDamageList;

    using UIRoot::Init;
    void Init(UILayer* layer, UIRoot* raidPanel) override;
    void Update() override;
    void setEnabled(bool on) override;
    void Clear() override;
    void ClearList();
    void CreateList();
    void ChangeRankType(RankType type);
    void GroupCallback(int index);
    static std::string TransAbilityText(TransAbility kind, int value);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);

    // Seconds left until the next day of the game clock.
    static int SecondsLeft();
    static bool IsOpen() { return SecondsLeft() < kOpenSeconds; }
    RankType getRankType() const { return rankType; }

    // One ranking tab: its panel, list, slider and own-record texts.
    struct RankPanel {
        eng::Widget* panel = nullptr;            // "Pnl_TodayRank", ...
        eng::ListView* list = nullptr;           // "ListView"
        eng::Slider* slider = nullptr;           // "Slider"
        eng::BitmapText* damageValue = nullptr;  // "Txt_DamageValue"
        eng::BitmapText* tryValue = nullptr;     // "Txt_TryValue"
        eng::BitmapText* rankValue = nullptr;    // "Txt_RankValue"
        std::vector<WorldBossDamageList*> rows;
    };

    // ---- fields, after the base ----
    BossRaidPanel* raidPanel = nullptr;
    BattleUILayer* owner = nullptr;
    const Share::WorldBossBoss* boss = nullptr;
    eng::Node* bossFigure = nullptr;
    eng::Widget* activePanel = nullptr;     // "Pnl_Active"
    eng::Widget* breakPanel = nullptr;      // "Pnl_Break"
    eng::BitmapText* bossName = nullptr;    // "Pnl_Active" > "Txt_BossName"
    eng::BitmapText* limitTime = nullptr;   // "Txt_LimitTime"
    eng::BitmapText* bossTypes[3] = {};     // "Pnl_Active" > "Txt_BossType%d"
    eng::BitmapText* nickName = nullptr;    // "Pnl_NickName" > "Txt_NickName"
    eng::BitmapText* medalValue = nullptr;  // "Txt_MedalValue"
    RankPanel ranks[kRankTypes];
    CheckBoxGroup tabs;  // "CheckBox_TodayRank", "CheckBox_YesterdayRank", "CheckBox_MedalRank"
    RankType rankType = Medal;
    std::string shownNickName;
    int shownSeconds = -1;
    bool open = true;
    Number shownMedal = Number(-1);
    bool listCheckPending = false;
};

// One ranking row.
class BattleUILayer::MenuWorldMap::BossRaidPanel::WorldBossMainPanel::WorldBossDamageList
    : public UIListRoot {
public:
    // 0 gold, 1 silver, 2 bronze, above 2 the plain numbered panel.
    enum MedalTear : int { Gold = 0, Silver = 1, Bronze = 2, Others = 3 };

    // The row layout: damage rows or medal rows.
    static eng::Widget* getWidget(bool damage);
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* parent, eng::Widget* row, int place,
              WorldbossRankerData* entry, bool damage);
    void Update() override;
    void setEnabled(bool on) override;
    void ChangeMedalTear(int tier);

    // The table the row's place is read from each frame (the entry is looked
    // up again, so a table rebuilt under the row leaves no stale pointer).
    void SetTable(const RecordMap<WorldbossRankerData>* table) { this->table = table; }

    // ---- fields, after the base ----
    WorldbossRankerData* entry = nullptr;
    const RecordMap<WorldbossRankerData>* table = nullptr;
    int place = 0;
    int tier = Others;
    std::string shownName;
    Number shownValue = Number(-2);
    int shownTries = -1;
    eng::BitmapText* userName = nullptr;     // "Txt_UserName"
    eng::BitmapText* damageValue = nullptr;  // "Txt_DamageValue"
    eng::BitmapText* tryValue = nullptr;     // "Txt_TryValue"
    eng::Widget* gold = nullptr;             // "Pnl_Rank_Gold"
    eng::Widget* silver = nullptr;           // "Pnl_Rank_Silver"
    eng::Widget* bronze = nullptr;           // "Pnl_Rank_Bronze"
    eng::Widget* others = nullptr;           // "Pnl_Rank_Others"
};
