/*
 * Runs the raid page of the world map: a panel that switches between a lobby and a party
 * selection, the lobby itself, and the ranking rows inside its lists. The page's frame update
 * reaches the panel, which passes it to the child matching its state; the lobby then reads the
 * account record and hands the frame on to its rows. Most texts are kept in cached copies and
 * written again only on a change. Init must have found the widgets before states, tabs or lists
 * are set, and most lookups may yield null, which later code tests for.
 */
#include "battle_ui/raid_lobby.h"

#include <cstdio>
#include <string>

#include "app/document.h"
#include "battle_ui/raid_party.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/game_data.h"
#include "core/resource_records.h"
#include "engine/layout_animation.h"
#include "engine/scheduler.h"
#include "play/world_boss_ui_layer.h"
#include "ui/common_popups.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

using Lobby = BattleUILayer::MenuWorldMap::BossRaidPanel::WorldBossMainPanel;
using Row = Lobby::WorldBossDamageList;

constexpr int kSoundButton = 2;
// Indexed by RankType, like kRankTabs, ranks and the tables in CreateList. The order today,
// yesterday, medal must stay the same in all of them, or a tab would open another board's panel.
constexpr const char* kRankPanels[Lobby::kRankTypes] = {"Pnl_TodayRank", "Pnl_YesterdayRank",
                                                        "Pnl_MedalRank"};
constexpr const char* kRankTabs[Lobby::kRankTypes] = {
    "CheckBox_TodayRank", "CheckBox_YesterdayRank", "CheckBox_MedalRank"};

// "place(grade%)": the grade is a top percentage already multiplied by 100.
std::string PlaceText(int place, float grade) {
    // The grade is printed without further scaling, and the doubled percent sign yields a single
    // one: place 12 with grade 3.456 gives "12(3.46%)". snprintf cuts a longer text to fit the
    // buffer.
    char text[48];
    std::snprintf(text, sizeof text, "%d(%.2f%%)", place, static_cast<double>(grade));
    return text;
}

}  // namespace

// ---- BossRaidPanel ----

void BattleUILayer::MenuWorldMap::BossRaidPanel::Init(UILayer* uiLayer, UIRoot* owningPage) {
    // Either cast gives null when the object is of another type, so page and owner are tested
    // before each later use.
    page = dynamic_cast<MenuWorldMap*>(owningPage);
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIRoot::Init(uiLayer, owningPage, Helper().getUIFileName("Menu_World_BossRaid"));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Find(widget, "Panel");
    mainPanel = new WorldBossMainPanel();
    mainPanel->Init(uiLayer, this);
    // A child whose layout did not load is still kept as an object but is not attached, since
    // there is no widget to place.
    if (mainPanel->widget != nullptr && body != nullptr) {
        h.AddChildFindGuide(body, mainPanel->widget);
    }
    selectPanel = new WorldBossSelectPanel();
    selectPanel->Init(uiLayer, this);
    if (selectPanel->widget != nullptr && body != nullptr) {
        h.AddChildFindGuide(body, selectPanel->widget);
    }
    h.SetChildText(body, "Txt_Stage_Name", UiText("WorldBossRaid"));
    h.SetChildText(Find(body, "Txtbox"), "Text1", UiText("RaidConceptExp"));
    // Inside this class the name means the State value, not the file's alias for the lobby type.
    // The call comes after both children exist, so that one is enabled and the other disabled from
    // the start.
    ChangeState(Lobby);
    OnTap(Find<eng::Button>(body, "Btn_RaidInfo"),
          [this](eng::Widget* sender, eng::TouchEventType event) {
              ButtonCallback(sender, event, RaidInfo);
          });
    OnTap(Find<eng::Button>(body, "Btn_Exit"),
          [this](eng::Widget* sender, eng::TouchEventType event) {
              ButtonCallback(sender, event, Exit);
          });
}

// Both children get setEnabled even when the state stays the same. Update relies on this to
// refresh the visible child by passing in the current state.
void BattleUILayer::MenuWorldMap::BossRaidPanel::ChangeState(State next) {
    state = next;
    if (mainPanel != nullptr) {
        mainPanel->setEnabled(state == Lobby);
    }
    if (selectPanel != nullptr) {
        selectPanel->setEnabled(state == PartySelection);
    }
}

void BattleUILayer::MenuWorldMap::BossRaidPanel::Update() {
    UIRoot::Update();
    if (state == Lobby && mainPanel != nullptr) {
        mainPanel->Update();
    } else if (state == PartySelection && selectPanel != nullptr) {
        selectPanel->Update();
    }
    // Taking the flag also clears it, so one request leads to one refresh. In the lobby that
    // refresh reads the opening state again and returns to the today tab, because it goes through
    // setEnabled.
    if (page != nullptr && page->TakeUpdatable()) {
        ChangeState(state);
    }
}

void BattleUILayer::MenuWorldMap::BossRaidPanel::setEnabled(bool on) {
    UIRoot::setEnabled(on);
    if (on && widget != nullptr) {
        // Stopped before it is played, so that each showing starts the text box animation anew
        // even if an earlier run has not ended.
        eng::LayoutAnimator::stop(widget, "Txtbox");
        eng::LayoutAnimator::play(widget, "Txtbox");
    }
}

void BattleUILayer::MenuWorldMap::BossRaidPanel::Clear() {
    if (mainPanel != nullptr) {
        // The member is set to null before the child is cleared, so a ChangeState or Update
        // reached during the teardown skips it. The same order is used for the party panel, and
        // both go before the base clears this panel's own widget.
        WorldBossMainPanel* lobby = mainPanel;
        mainPanel = nullptr;
        lobby->Clear();
    }
    if (selectPanel != nullptr) {
        WorldBossSelectPanel* party = selectPanel;
        selectPanel = nullptr;
        party->Clear();
    }
    UIRoot::Clear();
}

void BattleUILayer::MenuWorldMap::BossRaidPanel::ButtonCallback(eng::Widget* sender,
                                                                eng::TouchEventType event,
                                                                ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    switch (type) {
        case RaidInfo:
            if (owner != nullptr) {
                owner->CreatePopupMainAlert();
            }
            break;
        case Exit:
            // The state goes back to the lobby before the page leaves for the mode select, so the
            // next visit does not begin in a half-made party selection.
            ChangeState(Lobby);
            if (selectPanel != nullptr) {
                selectPanel->ClearPlaceList();
            }
            if (page != nullptr) {
                page->ChangeMenuState(ModeSelect);
            }
            break;
    }
    Doc().PlayEffect(kSoundButton);
}

// ---- WorldBossMainPanel ----

int Lobby::SecondsLeft() {
    // Seconds until the next day begins on the client clock. The result turns negative if that
    // moment has passed and the stored time has not moved on; Update clamps it for display.
    Document& doc = Doc();
    return doc.getNextDayClientTime() - doc.getCurrentClientTime();
}

void Lobby::Init(UILayer* uiLayer, UIRoot* owningPanel) {
    raidPanel = dynamic_cast<BossRaidPanel*>(owningPanel);
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIRoot::Init(uiLayer, owningPanel, Helper().getUIFileName("Menu_World_BossRaid_Main"));
    open = true;
    rankType = Medal;
    GameData& data = Data();
    // Without a positive boss number the pointer is null, and the figure, name and abilities are
    // skipped below.
    boss = data.boss > 0 ? data.getWorldbossBossData(data.boss) : nullptr;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    activePanel = Find(widget, "Pnl_Active");
    breakPanel = Find(widget, "Pnl_Break");
    bossName = Find<eng::BitmapText>(activePanel, "Txt_BossName");
    limitTime = Find<eng::BitmapText>(widget, "Txt_LimitTime");
    for (int i = 0; i < 3; ++i) {
        // Widget names count from 1 while the array counts from 0: index 0 holds "Txt_BossType1".
        // The slots are then filled as weak point, immunity and touch limit.
        bossTypes[i] = Find<eng::BitmapText>(activePanel, "Txt_BossType" + std::to_string(i + 1));
    }
    eng::Widget* nickPanel = Find(widget, "Pnl_NickName");
    nickName = Find<eng::BitmapText>(nickPanel, "Txt_NickName");
    medalValue = Find<eng::BitmapText>(widget, "Txt_MedalValue");

    // No boss today: the figure, name and ability texts stay empty.
    if (boss != nullptr) {
        eng::Widget* images = Find(widget, "Pnl_BossImage");
        // Just one monster index uses the mechanic position; any other boss goes to the dragon
        // position.
        eng::Widget* holder =
            Find(images, boss->monsterIndex == WorldbossIcon::kMechanicBoss ? "Pos_Boss_Mechanic"
                                                                            : "Pos_Boss_Dragon");
        if (holder != nullptr) {
            // Emptied first, so that the new figure does not stand on top of whatever the layout
            // placed there.
            holder->removeAllChildren();
            WorldbossIcon* figure = WorldbossIcon::create(boss->monsterIndex);
            holder->addChild(figure);
            bossFigure = figure;
        }
        UIHelper::SetText(bossName, Doc().getDataDialogString("WorldbossName", boss->bossindex));
        UIHelper::SetText(bossTypes[0], TransAbilityText(Weak, boss->weakpoint));
        UIHelper::SetText(bossTypes[1], TransAbilityText(Immune, boss->immune));
        UIHelper::SetText(bossTypes[2], TransAbilityText(Touch, boss->touchlimit));
    }
    // A starting figure, which stays until Update has an account record to read.
    UIHelper::SetText(medalValue, Printf("%d", 0));

    h.SetChildText(breakPanel, "Txt_Break", UiText("BossCharging"));
    h.SetChildText(breakPanel, "Txt_Break2", UiText("NextBossTime"));
    h.SetChildText(widget, "Txt_TodayRank", UiText("RankToday"));
    h.SetChildText(widget, "Txt_YesterdayRank", UiText("RankYester"));
    h.SetChildText(widget, "Txt_MedalRank", UiText("RankMedal"));
    for (int t = 0; t < kRankTypes; ++t) {
        RankPanel& rank = ranks[t];
        rank.panel = Find(widget, kRankPanels[t]);
        rank.list = Find<eng::ListView>(rank.panel, "ListView");
        rank.slider = Find<eng::Slider>(rank.panel, "Slider");
        rank.damageValue = Find<eng::BitmapText>(rank.panel, "Txt_DamageValue");
        rank.tryValue = Find<eng::BitmapText>(rank.panel, "Txt_TryValue");
        rank.rankValue = Find<eng::BitmapText>(rank.panel, "Txt_RankValue");
        // The medal board shows running totals, so it takes other captions than the two damage
        // boards.
        const bool medals = t == Medal;
        h.SetChildText(rank.panel, "Txt_Damage", UiText(medals ? "AccuMedal" : "AccuDmg"));
        h.SetChildText(rank.panel, "Txt_Try",
                       UiText(medals ? "AccuChallengeCount" : "ChallengeCount"));
        h.SetChildText(rank.panel, "Txt_Rank", UiText("MyRank"));
    }
    eng::Button* viewReward = Find<eng::Button>(widget, "Btn_ViewReward");
    eng::Button* selectHero = Find<eng::Button>(widget, "Btn_SelectHero");
    eng::Button* raidAchieve = Find<eng::Button>(widget, "Btn_GoRaidAchieve");
    h.SetChildText(viewReward, "Txt_ViewReward", UiText("ViewReward"));
    h.SetChildText(selectHero, "Txt_SelectHero", UiText("SelectHero"));
    h.SetChildText(widget, "Txt_Medal", UiText("MyMedal"));
    h.SetChildText(raidAchieve, "Txt_GoRaidAchieve", UiText("RaidAchieveShortCut"));
    h.SetChildText(activePanel, "Txt_WeakPoint", UiText("WeakType"));
    h.SetChildText(activePanel, "Txt_Immune", UiText("ImmuneType"));
    h.SetChildText(activePanel, "Txt_Touch", UiText("TouchLimit"));

    AddCheckBoxes(tabs, widget, kRankTabs);
    tabs.Init([this](int t) { GroupCallback(t); });
    // Needs the panels found in the loop above and the filled tab group. It replaces the Medal
    // value set at the top, so the lobby starts on today's board.
    ChangeRankType(Today);
    CreateList();
    for (RankPanel& rank : ranks) {
        if (rank.list == nullptr) {
            continue;
        }
        if (rank.slider != nullptr) {
            // The listener captures nothing and is given only the list as its sender, so the
            // slider travels with the list as its user object.
            rank.list->setUserObject(rank.slider);
        }
        rank.list->addEventListener([](eng::Widget* sender, eng::ScrollEventType event) {
            UIHelper::getInstance()->ScrollViewSliderChangeCallback(sender, event);
        });
    }

    auto bind = [this](eng::Widget* button, ButtonType type) {
        // The type is captured by value because the parameter of bind is gone by the time a tap
        // arrives.
        OnTap(dynamic_cast<eng::Button*>(button),
              [this, type](eng::Widget* sender, eng::TouchEventType event) {
                  ButtonCallback(sender, event, type);
              });
    };
    bind(Find<eng::Button>(Find(widget, "Pnl_Boss"), "Btn_BossInfo"), BossInfo);
    bind(selectHero, SelectHero);
    bind(viewReward, ViewReward);
    bind(raidAchieve, RaidAchieve);
    bind(Find<eng::Button>(nickPanel, "Btn_MyNickName"), NickName);
}

// The kind is used directly as an index, so the order of the keys must follow the TransAbility
// values. A new kind needs its own key here.
std::string Lobby::TransAbilityText(TransAbility kind, int value) {
    static constexpr const char* kKeys[] = {"WorldbossWeakType", "WorldbossImmuneType",
                                            "WorldbossTouchType"};
    return Doc().getDataDialogString(kKeys[kind], value);
}

// Fills each board with kRows rows, whether or not the ranking has that many entries. A row
// without an entry starts blank and fills itself later, as Row::Update looks its place up again.
// Rows therefore need not be rebuilt when ranking data arrives.
void Lobby::CreateList() {
    GameData& data = Data();
    RecordMap<WorldbossRankerData>* tables[kRankTypes] = {&data.todayRanker, &data.yesterRanker,
                                                          &data.medalRanker};
    for (int t = 0; t < kRankTypes; ++t) {
        RankPanel& rank = ranks[t];
        const bool damage = t != Medal;
        // One template is loaded per board and cloned for every place. A board with no list or no
        // layout is left without rows.
        eng::Widget* templ = rank.list != nullptr ? Row::getWidget(damage) : nullptr;
        if (templ == nullptr) {
            continue;
        }
        for (int place = 1; place <= kRows; ++place) {
            auto it = tables[t]->find(place);
            eng::Widget* clone = templ->clone();
            auto* row = new Row();
            row->Init(layer, this, clone, place,
                      it != tables[t]->end() ? it->second.get() : nullptr, damage);
            // The entry given to Init serves the first drawing; the table lets the row find its
            // current entry in every later frame.
            row->SetTable(tables[t]);
            rank.list->pushBackItem(clone);
            rank.rows.push_back(row);
        }
    }
    listCheckPending = true;
}

void Lobby::ChangeRankType(RankType type) {
    rankType = type;
    tabs.Check(type);
    for (int t = 0; t < kRankTypes; ++t) {
        Show(ranks[t].panel, t == type);
    }
}

void Lobby::GroupCallback(int index) {
    // The index is cast to RankType and later picks an element of ranks, so a value outside the
    // three boards must stop here.
    if (index < Today || index > Medal) {
        return;
    }
    ChangeRankType(static_cast<RankType>(index));
    Doc().PlayEffect(kSoundButton);
}

void Lobby::setEnabled(bool on) {
    UIRoot::setEnabled(on);
    if (on) {
        // Sets the opening state and both panels directly. Update touches them only when the state
        // differs from the cached one, so it would not correct them if the cache already matched.
        open = IsOpen();
        Show(activePanel, open);
        Show(breakPanel, !open);
        ChangeRankType(Today);
    }
}

void Lobby::Update() {
    UIRoot::Update();
    // Without an account record nothing below runs: the rows are not updated and a pending list
    // check waits for a later frame.
    const Resource::Account* account = Data().resourceData.account.get();
    if (widget == nullptr || account == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (listCheckPending) {
        // One frame after the rows went in, as the lists have laid out.
        listCheckPending = false;
        for (RankPanel& rank : ranks) {
            if (rank.list != nullptr) {
                h.ScrollViewEnableCheck(rank.list);
            }
        }
    }
    const int secondsLeft = SecondsLeft();
    // The raid is open in the last kOpenSeconds before the day changes, and closed earlier in the
    // day. The unclamped value is compared here.
    const bool nowOpen = secondsLeft < kOpenSeconds;

    // Only the visible board's summary is written, and without a cache, so a newly chosen tab has
    // its values after the next update. Each case reads its own set of account fields; those with
    // plain names such as damage and rank belong to yesterday.
    RankPanel& shown = ranks[rankType];
    switch (rankType) {
        case Today:
            UIHelper::SetText(shown.damageValue, account->rankingDamage.getString());
            UIHelper::SetText(shown.tryValue, Printf("%d", account->daily_worldboss));
            UIHelper::SetText(shown.rankValue, PlaceText(account->ranking, account->ranking_grade));
            break;
        case Yesterday:
            UIHelper::SetText(shown.damageValue, account->damage.getString());
            UIHelper::SetText(shown.tryValue, Printf("%d", account->trycount));
            UIHelper::SetText(shown.rankValue, PlaceText(account->rank, account->rankgrade));
            break;
        case Medal:
            UIHelper::SetText(shown.damageValue, account->medalRankingMedal.getString());
            UIHelper::SetText(shown.tryValue, Printf("%d", account->worldboss_try));
            UIHelper::SetText(shown.rankValue,
                              PlaceText(account->medalRanking, account->medalRankingGrade));
            break;
    }
    // UpdateIfChanged also stores the new value in the cache, which is why the cached copy is what
    // gets printed here and in the blocks below.
    if (h.UpdateIfChanged(shownNickName, account->nick_name)) {
        UIHelper::SetText(nickName, shownNickName);
    }
    // For 3725 seconds, 3725 / 3600 is 1, 62 % 60 is 2 and 3725 % 60 is 5, giving "01:02:05". A
    // negative rest is shown as "00:00:00".
    if (h.UpdateIfChanged(shownSeconds, secondsLeft)) {
        const int left = secondsLeft > 0 ? secondsLeft : 0;
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", left / 3600, left / 60 % 60, left % 60);
        UIHelper::SetText(limitTime, text);
    }
    if (h.UpdateIfChanged(open, nowOpen)) {
        Show(activePanel, open);
        Show(breakPanel, !open);
    }
    // The medal count is shown from its low 32 bits.
    const Number medals(static_cast<int>(static_cast<unsigned long long>(account->medal)));
    if (h.UpdateIfChanged(shownMedal, medals)) {
        UIHelper::SetText(medalValue, shownMedal.getString());
    }
    // Rows of hidden boards are updated too, so a tab change shows current entries at once.
    for (RankPanel& rank : ranks) {
        for (Row* row : rank.rows) {
            row->Update();
        }
    }
}

void Lobby::ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    switch (type) {
        case BossInfo:
            if (owner != nullptr) {
                owner->CreatePopupHelp(kHelpRaid);
            }
            break;
        case SelectHero:
            // Asked again at the moment of the tap instead of using the cached state. When closed,
            // a notice is shown and the lobby stays; when open, the raid panel disables this lobby
            // and enables the party selection.
            if (!IsOpen()) {
                if (owner != nullptr) {
                    owner->CreatePopup(UIPopupCommon::OkOnly, UiText("TodayRaidClose"), nullptr,
                                       nullptr);
                }
            } else if (raidPanel != nullptr) {
                raidPanel->ChangeState(BossRaidPanel::PartySelection);
            }
            break;
        case ViewReward:
            if (owner != nullptr) {
                owner->CreatePopupRankReward();
            }
            break;
        case RaidAchieve:
            if (owner != nullptr) {
                owner->OpenMenuAchieveWB();
            }
            break;
        case NickName:
            if (owner != nullptr) {
                owner->CreatePopupNickName();
            }
            break;
    }
    Doc().PlayEffect(kSoundButton);
}

// Rows are cleared before the lists drop their items, because each row works on a widget held by
// its list. Emptying the vectors keeps Update from reaching cleared rows.
void Lobby::ClearList() {
    for (RankPanel& rank : ranks) {
        for (Row* row : rank.rows) {
            row->Clear();
        }
        rank.rows.clear();
        if (rank.list != nullptr) {
            rank.list->removeAllItems();
        }
    }
}

void Lobby::Clear() {
    // The lists go first, since they are part of the widget tree that the base clears.
    ClearList();
    UIRoot::Clear();
}

// ---- WorldBossDamageList ----

eng::Widget* Row::getWidget(bool damage) {
    return UIRoot::getWidget(Helper().getUIFileName(
        damage ? "Menu_World_BossRaid_Main_RankList" : "Menu_World_BossRaid_Main_RankList_Medal"));
}

void Row::Init(UILayer* uiLayer, UIRoot* parent, eng::Widget* row, int rowPlace,
               WorldbossRankerData* rankEntry, bool damage) {
    if (row == nullptr) {
        row = getWidget(true);
    }
    UIListRoot::Init(uiLayer, parent, row);
    entry = rankEntry;
    place = rowPlace;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    userName = Find<eng::BitmapText>(widget, "Txt_UserName");
    damageValue = Find<eng::BitmapText>(widget, "Txt_DamageValue");
    tryValue = Find<eng::BitmapText>(widget, "Txt_TryValue");
    gold = Find(widget, "Pnl_Rank_Gold");
    silver = Find(widget, "Pnl_Rank_Silver");
    bronze = Find(widget, "Pnl_Rank_Bronze");
    others = Find(widget, "Pnl_Rank_Others");
    h.SetChildText(others, "Txt_Rank", Printf("%d", rowPlace));
    // Places count from 1 and tiers from 0, so place 4 becomes tier 3.
    ChangeMedalTear(rowPlace - 1);
    // The caches take the entry's values at once, so the first Update writes nothing unless the
    // data has changed since. With no entry they keep their starting values, and a negative try
    // count is printed as 0.
    if (entry != nullptr) {
        shownName = entry->nickname;
        shownValue = entry->damage;
        shownTries = entry->try_count;
    }
    UIHelper::SetText(userName, shownName);
    UIHelper::SetText(damageValue, shownValue.getString());
    UIHelper::SetText(tryValue, Printf("%d", shownTries < 0 ? 0 : shownTries));
    h.SetChildText(widget, "Txt_Damage", UiText(damage ? "AccuDmg" : "AccuMedal"));
    h.SetChildText(widget, "Txt_Try", UiText(damage ? "ChallengeCount" : "AccuChallengeCount"));
}

// The three medal plates need an exact match, while all later tiers share the others plate, the
// one that carries the printed place number.
void Row::ChangeMedalTear(int medalTier) {
    tier = medalTier;
    Show(gold, tier == Gold);
    Show(silver, tier == Silver);
    Show(bronze, tier == Bronze);
    Show(others, tier > Bronze);
}

void Row::Update() {
    UIListRoot::Update();
    // The entry is looked up by place in each frame because the table may have replaced or dropped
    // its record, which would leave the old pointer invalid. A row with no table keeps the entry
    // it got in Init.
    if (table != nullptr) {
        auto it = table->find(place);
        entry = it != table->end() ? it->second.get() : nullptr;
    }
    if (entry == nullptr || widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (h.UpdateIfChanged(shownName, entry->nickname)) {
        UIHelper::SetText(userName, shownName);
    }
    if (h.UpdateIfChanged(shownValue, entry->damage)) {
        UIHelper::SetText(damageValue, shownValue.getString());
    }
    if (h.UpdateIfChanged(shownTries, entry->try_count)) {
        UIHelper::SetText(tryValue, Printf("%d", shownTries));
    }
    ChangeMedalTear(tier);
}

void Row::setEnabled(bool on) {
    UIListRoot::setEnabled(on);
    // Chosen again from the kept tier after the base call, so that only the fitting plate is
    // visible whatever the base switched on.
    ChangeMedalTear(tier);
}
