/*
 * Takes a world stage from its description to a battle or a ticket result. PopupWorld holds two
 * panels and shows one at a time: the info panel leads to the hero panel, whose start button hands
 * the chosen party to the battle layer. The ticket button instead works out gold and a reward flag
 * and gives the same values to the layer's result popup and to its request. PopupAutoTicket
 * displays such a result and PopupHeroReward announces a slot's hero. The panels reach the popup
 * and the layer through pointers set in Init, so PopupWorld clears them before itself.
 */
#include "battle_ui/world_popups.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/document.h"
#include "battle_ui/menu_world.h"
#include "battle_ui/screen_access.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "engine/layout_animation.h"
#include "engine/scroll_view.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

// Values of a stage's drop_type. They decide whether drop_data is looked up among the weapons or
// the heroes, and which wording goes with it.
constexpr int kDropHeroStone = 0;
constexpr int kDropHero = 1;
constexpr int kDropWeapon = 2;
constexpr int kExpStage = 4;

BattleUILayer::MenuWorldMap* PageOf(UIRoot* popup) {
    // Null when the popup has no parent or its parent is not the world map, so callers test the
    // result.
    return popup != nullptr ? dynamic_cast<BattleUILayer::MenuWorldMap*>(popup->parent) : nullptr;
}

BattleUILayer* Battle(UIRoot* part) {
    return part != nullptr ? dynamic_cast<BattleUILayer*>(part->layer) : nullptr;
}

}  // namespace

// ---- PopupWorld ----

void BattleUILayer::PopupWorld::Init(UILayer* uiLayer, UIRoot* page, int areaNumber,
                                     int stageNumber, Party* party) {
    UIPopupRoot::Init(uiLayer, page, Helper().getUIFileName("Popup_World"));
    area = areaNumber;
    stage = stageNumber;
    if (widget == nullptr) {
        return;
    }
    GameData& data = Data();
    const Share::WorldStage* record = data.getWorldStageData(area, stage);
    const int grade = data.getWorldStageGrade(area, stage);
    // Layouts without an inner panel get their children on the root widget.
    eng::Widget* body = panel != nullptr ? panel : widget;
    // The panel gets this popup as its parent and keeps a typed pointer back to it. A null stage
    // record is passed on as it is, and both panels handle it.
    infoPanel = new InfoPanel();
    infoPanel->Init(uiLayer, this, record);
    if (infoPanel->widget != nullptr) {
        Helper().AddChildFindGuide(body, infoPanel->widget);
    }
    heroPanel = new HeroPanel();
    heroPanel->Init(uiLayer, this, record, party);
    if (heroPanel->widget != nullptr) {
        Helper().AddChildFindGuide(body, heroPanel->widget);
    }
    UIHelper::SetText(Find<eng::BitmapText>(body, "Txt_Stage_Name"),
                      std::to_string(area) + "-" + std::to_string(stage) + " " +
                          (record != nullptr ? record->name : std::string()));
    // The stars fill from the left: a grade of 2 selects Star_1 and Star_2 and leaves Star_3
    // empty.
    for (int i = 1; i <= 3; ++i) {
        if (auto* star = Find<eng::CheckBox>(body, "Star_" + std::to_string(i))) {
            star->setSelected(i <= grade);
        }
    }
    OpenAction(OpenActionType::Bounce);
    // Called once both panels exist, so that the hero panel is switched off and the info panel is
    // the one first seen.
    ChangeState(Info);
    if (auto* exit = Find(body, "Btn_Exit")) {
        exit->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            if (!UIHelper::IsTap(sender, event)) {
                return;
            }
            // The exit goes through the page instead of closing the popup directly. The sound is
            // played first because nothing here may be used after the page's call.
            if (MenuWorldMap* owner = PageOf(this)) {
                Doc().PlayEffect(kSoundButton);
                owner->ClosePopupWorld();  // may free this popup
            }
        });
    }
}

void BattleUILayer::PopupWorld::ChangeState(int next) {
    // The tab is stored first and each panel is compared with it, so one panel is on and the other
    // off. The null tests cover a popup whose Init stopped early.
    tab = next;
    if (infoPanel != nullptr) {
        infoPanel->setEnabled(tab == Info);
    }
    if (heroPanel != nullptr) {
        heroPanel->setEnabled(tab == Hero);
    }
}

void BattleUILayer::PopupWorld::Update() {
    UIPopupRoot::Update();
    // Only the panel in view is updated. A ticket count that changes behind the hero tab is caught
    // later, because the info panel compares it with the number it last showed.
    if (tab == Info && infoPanel != nullptr) {
        infoPanel->Update();
    } else if (tab == Hero && heroPanel != nullptr) {
        heroPanel->Update();
    }
}

void BattleUILayer::PopupWorld::Clear() {
    if (infoPanel != nullptr) {
        // The member is nulled before the panel's teardown, so code that comes back to the popup
        // meanwhile finds no half-cleared panel.
        InfoPanel* gone = infoPanel;
        infoPanel = nullptr;
        gone->Clear();
    }
    if (heroPanel != nullptr) {
        HeroPanel* gone = heroPanel;
        heroPanel = nullptr;
        gone->Clear();
    }
    // The page may refer to this popup as the open one and in its list of closing ones. Both
    // references are removed before the base teardown, or the page would be left pointing at a
    // popup that has gone.
    if (MenuWorldMap* owner = PageOf(this)) {
        // The page may already hold a newer popup, which must stay in place when an older one
        // finishes closing.
        if (owner->popupWorld == this) {
            owner->popupWorld = nullptr;
        }
        auto& closing = owner->closingPopups;
        closing.erase(std::remove(closing.begin(), closing.end(), this), closing.end());
    }
    UIPopupRoot::Clear();
}

// ---- InfoPanel ----

void BattleUILayer::PopupWorld::InfoPanel::Init(UILayer* uiLayer, UIRoot* owningPopup,
                                                const Share::WorldStage* record) {
    popup = dynamic_cast<PopupWorld*>(owningPopup);
    stage = record;
    UIRoot::Init(uiLayer, owningPopup, Helper().getUIFileName("Popup_World_Info"));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    GameData& data = Data();
    ticketButton = Find<eng::Button>(widget, "Btn_Direct_Battle");
    heroButton = Find<eng::Button>(widget, "Btn_GotoStage");
    ticketText = Find<eng::BitmapText>(widget, "Txt_Owned_Ticket_Value");
    monsterTooltip = Find(widget, "Pnl_ToolTip_Monster");
    goldTooltip = Find(widget, "Pnl_ToolTip_Gold");
    rewardTooltip = Find(widget, "Pnl_ToolTip_Reward");
    eventPanel = Find(rewardTooltip, "Panel_Event");
    normalPanel = Find(rewardTooltip, "Panel_Normal");
    // Hidden through the enabled state, the one the hold helper switches.
    for (eng::Widget* tooltip : {monsterTooltip, goldTooltip, rewardTooltip}) {
        Enable(tooltip, false);
    }
    // No real count is -1, so the first Update writes the ticket number and sets the button's
    // brightness.
    shownTickets = -1;
    // The event flag starts at its current value, so the first Update sees no change. That is why
    // Init calls ChangeEvent itself further down.
    shownEvent = data.levelData.isWorldClearEvent;

    if (stage != nullptr) {
        if (auto* story = Find<eng::ListView>(widget, "ListView_Story")) {
            // The story text goes into the list's first item. An empty list or an item of another
            // type gives null here and is skipped.
            if (auto* first = dynamic_cast<eng::BitmapText*>(story->getItem(0))) {
                UIHelper::SetText(first, Doc().getDataExpText(kExpStage, stage->stageKey));
            }
        }
        // The layout has three goal rows. A stage with two clear conditions gets an empty text in
        // the third, so no layout text is left standing there.
        for (int i = 0; i < 3; ++i) {
            eng::Widget* goal = Find(widget, "Pnl_Stage_Goal_List_" + std::to_string(i + 1));
            const Share::WorldStageClear* clear = i < static_cast<int>(stage->clearDataList.size())
                                                      ? stage->clearDataList[i]
                                                      : nullptr;
            h.SetChildText(goal, "Txt_Goal_Content",
                           clear != nullptr ? data.getWorldStageClearExpString(clear) : "");
        }
        h.SetChildText(ticketButton, "Txt_Spend_Stamina_Value", std::to_string(stage->stamina));
    }
    h.SetChildText(widget, "Txt_ClearGoal", UiText("AttainmentTargets"));
    h.SetChildText(widget, "Txt_TicketExp1", UiText("AutoTicketExp"));
    h.SetChildText(widget, "Txt_Owned_Ticket", UiText("HoldTicket"));
    h.SetChildText(widget, "Txt_Enemy", UiText("ApprearMonster"));
    h.SetChildText(widget, "Txt_Reward", UiText("ClearReward"));
    h.SetChildText(goldTooltip, "Txt_Reward_Name", UiText("Gold"));
    h.SetChildText(goldTooltip, "Txt_Reward_Sort", UiText("FixedReward"));
    h.SetChildText(goldTooltip, "Txt_Content_1", UiText("GoldRewardExp"));
    h.SetChildText(rewardTooltip, "Txt_Reward_Name", UiText("RandomRewardName"));
    h.SetChildText(rewardTooltip, "Txt_Reward_Sort", UiText("RandomReward"));
    h.SetChildText(rewardTooltip, "Txt_Content_1Grade", UiText("1StarClear"));
    h.SetChildText(rewardTooltip, "Txt_Content_2Grade", UiText("2StarClear"));
    h.SetChildText(rewardTooltip, "Txt_Content_3Grade", UiText("3StarClear"));
    h.SetChildText(rewardTooltip, "Txt_Content_1", UiText("RandomRewardExp"));
    h.SetChildText(ticketButton, "Txt_Direct_Battle", UiText("AutoBattle"));
    h.SetChildText(heroButton, "Txt_Go", UiText("SelectHero"));

    if (stage != nullptr) {
        // The monsters, each once in list order, then the boss.
        auto* enemies = Find<eng::ListView>(widget, "ListView_Enemy");
        // Monsters are compared by record pointer, so a kind listed several times gets one icon,
        // at the place where it first appears.
        std::vector<const Share::Monster*> shown;
        for (const Share::WorldMonster* entry : stage->monsterList) {
            const Share::Monster* monster = entry != nullptr ? entry->monsterData : nullptr;
            if (monster != nullptr &&
                std::find(shown.begin(), shown.end(), monster) == shown.end()) {
                shown.push_back(monster);
            }
        }
        const size_t normalCount = shown.size();
        // The boss is added after the search for repeats, so it gets an icon of its own even if it
        // is also a normal monster. The list A, B, A with boss B becomes A, B, B with normalCount
        // 2, and index 2 is treated as the boss.
        if (stage->bossMonsterData != nullptr) {
            shown.push_back(stage->bossMonsterData);
        }
        for (size_t i = 0; enemies != nullptr && i < shown.size(); ++i) {
            const bool boss = i >= normalCount;
            eng::ImageView* image = eng::ImageView::create(shown[i]->Icon);
            image->setName(boss ? "Boss" : "Monster_" + std::to_string(i + 1));
            image->setScale(kMonsterScale);
            image->setTouchEnabled(true);
            if (boss) {
                eng::ImageView* badge = eng::ImageView::create("Txt_Boss.png");
                badge->setName("Txt_Boss");
                badge->setPosition(kBossBadgeX, kBossBadgeY);
                image->addChild(badge);
            }
            // Name and health are copied into the listener, so it needs no stage record later. All
            // icons share one tooltip, which is rewritten at each press. Normal monsters show the
            // stage's common mon_hp.
            const std::string name = shown[i]->name;
            const Number hp = boss ? stage->boss_hp : stage->mon_hp;
            eng::Widget* tooltip = monsterTooltip;
            image->addTouchEventListener(
                [this, tooltip, name, hp](eng::Widget* sender, eng::TouchEventType event) {
                    TouchEnabledCallback(sender, event, tooltip, name, hp);
                });
            enemies->pushBackItem(image);
        }

        // The random clear reward.
        std::string image;
        std::string name;
        std::string kind;
        // The picture and the name need a matching record, while the kind text is set from the
        // drop type alone. A type outside the three constants leaves all of them empty.
        if (stage->drop_type == kDropWeapon) {
            if (const Share::Weapon* weapon = data.getWeaponData(stage->drop_data)) {
                image = weapon->Image;
                name = weapon->name;
            }
            kind = DialogText("PopupWorldInfoWeapon");
        } else if (stage->drop_type == kDropHeroStone || stage->drop_type == kDropHero) {
            if (const Share::Character* hero = data.getCharacterData(stage->drop_data)) {
                // Both hero drops show the stone picture; only the kind text tells the whole hero
                // from the stone.
                image = hero->StoneImage;
                name = hero->name;
            }
            kind = DialogText(stage->drop_type == kDropHero ? "PopupWorldInfoMonster"
                                                            : "PopupWorldInfoStone");
        }
        if (eng::Widget* holder = Find(widget, "Pos_Img")) {
            // Emptied first, so that the holder never shows two pictures on top of each other.
            holder->removeAllChildren();
            if (!image.empty()) {
                h.SetImage(holder, image);
            }
        }
        h.SetChildText(widget, "Txt_RewardName_1", name);
        h.SetChildText(widget, "Txt_RewardName_2", kind);

        // The gold shown is the minimum drop times the number of monsters, plus the boss's.
        // Repeated monsters count here, unlike in the icon row: five entries at 100 and a boss at
        // 300 give 800.
        const Number gold =
            stage->mon_drop_money_min * static_cast<float>(stage->monsterList.size()) +
            stage->boss_drop_money;
        h.SetChildText(widget, "Txt_GetGold_Value", gold.getString());
    }
    ChangeEvent();
    if (ticketButton != nullptr) {
        ticketButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Ticket);
        });
    }
    if (heroButton != nullptr) {
        heroButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, GotoHero);
        });
    }
    // These two listeners capture the tooltip widgets and not the panel, as the shared hold helper
    // needs nothing else.
    eng::Widget* gold = goldTooltip;
    eng::Widget* reward = rewardTooltip;
    if (auto* dark = Find(widget, "Pnl_Dark_1")) {
        dark->addTouchEventListener([gold](eng::Widget* sender, eng::TouchEventType event) {
            UIHelper::getInstance()->TouchEnabledCallback(sender, event, gold);
        });
    }
    if (auto* dark = Find(widget, "Pnl_Dark_2")) {
        dark->addTouchEventListener([reward](eng::Widget* sender, eng::TouchEventType event) {
            UIHelper::getInstance()->TouchEnabledCallback(sender, event, reward);
        });
    }
}

void BattleUILayer::PopupWorld::InfoPanel::TouchEnabledCallback(eng::Widget* sender,
                                                                eng::TouchEventType event,
                                                                eng::Widget* tooltip,
                                                                const std::string& name,
                                                                Number hp) {
    if (sender == nullptr || !sender->isBright() || tooltip == nullptr) {
        return;
    }
    // The tooltip lasts as long as the press. A cancelled touch has to hide it too, or it would
    // stay up after the finger slides off the icon. Other touch events leave it alone.
    if (event == eng::TouchEventType::kBegan) {
        Enable(tooltip, true);
        Helper().SetChildText(tooltip, "Txt_Reward_Name", name);
        Helper().SetChildText(tooltip, "Txt_Content", "HP " + hp.getString());
    } else if (event == eng::TouchEventType::kEnded || event == eng::TouchEventType::kCancelled) {
        Enable(tooltip, false);
    }
}

void BattleUILayer::PopupWorld::InfoPanel::Update() {
    UIRoot::Update();
    const Resource::Account* account = Account();
    if (widget == nullptr || account == nullptr) {
        return;
    }
    GameData& data = Data();
    // UpdateIfChanged stores the new count in shownTickets, which the lines below then read.
    if (Helper().UpdateIfChanged(shownTickets, account->ticket)) {
        UIHelper::SetText(ticketText, std::to_string(shownTickets));
        // The grade is looked up along with a changed ticket count. The button is bright with at
        // least one ticket and exactly kFullGrade, so three tickets on a stage of lower grade
        // still leave it dim. Without a stage the grade is 0.
        const int grade = stage != nullptr ? data.getWorldStageGrade(stage->area, stage->stage) : 0;
        if (ticketButton != nullptr) {
            ticketButton->setBright(shownTickets > 0 && grade == kFullGrade);
        }
    }
    if (Helper().UpdateIfChanged(shownEvent, data.levelData.isWorldClearEvent)) {
        ChangeEvent();
    }
}

void BattleUILayer::PopupWorld::InfoPanel::setEnabled(bool on) {
    UIRoot::setEnabled(on);
    // Returning to this tab starts with the tooltips hidden. This runs after the base call, so its
    // result is the one that stands.
    if (on) {
        for (eng::Widget* tooltip : {monsterTooltip, goldTooltip, rewardTooltip}) {
            Enable(tooltip, false);
        }
    }
}

void BattleUILayer::PopupWorld::InfoPanel::ChangeEvent() {
    Show(eventPanel, shownEvent);
    Show(normalPanel, !shownEvent);
}

void BattleUILayer::PopupWorld::InfoPanel::CalTicketData() {
    if (stage == nullptr) {
        return;
    }
    GameData& data = Data();
    // The reward is decided once here and carried along as a number, so the result popup and the
    // request agree on it.
    const int rewardFlag = data.IsWorldClearReward(kFullGrade) ? 1 : 0;
    Number gold(0);
    // Each monster in the list gets its own draw between the minimum and the maximum. Three
    // monsters with draws of 12, 19 and 15 make 46, and a boss worth 50 brings the total to 96.
    for (size_t i = 0; i < stage->monsterList.size(); ++i) {
        gold = gold + Doc().RandomNumber(stage->mon_drop_money_min, stage->mon_drop_money_max);
    }
    gold = gold + stage->boss_drop_money;
    const Resource::Account* account = Account();
    // An account below the unlock level gets no gold, whatever was drawn. With unlock_lv 41,
    // stage_lv 40 gives 0 and 41 gives the full sum. PopupAutoTicket reads a sum of 0 as this
    // lock.
    if (account != nullptr && account->stage_lv < stage->unlock_lv) {
        gold = Number(0);
    }
    TicketAction(gold, rewardFlag);
}

void BattleUILayer::PopupWorld::InfoPanel::TicketAction(Number gold, int rewardFlag) {
    BattleUILayer* battle = Battle(this);
    if (battle == nullptr || stage == nullptr) {
        return;
    }
    // The popup is created first and the use is requested after it, both with the values already
    // drawn. Drawing again for either would let the player see other gold than the request
    // carries.
    battle->CreatePopupWorldTicketUse(stage, gold, rewardFlag);
    battle->WorldTicketUse(stage->area, stage->stage, rewardFlag, gold);
}

void BattleUILayer::PopupWorld::InfoPanel::ButtonCallback(eng::Widget* sender,
                                                          eng::TouchEventType event,
                                                          ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Doc().PlayEffect(kSoundButton);
    if (type == Ticket) {
        // Having exactly the stage's stamina is enough. With less, the purchase popup opens and
        // the return comes before any gold is drawn or a ticket request is made.
        if (stage != nullptr && Data().getStamina() < stage->stamina) {
            if (BattleUILayer* battle = Battle(this)) {
                battle->CreatePopupBuyStamina();
            }
            return;
        }
        CalTicketData();
    } else if (popup != nullptr) {
        // The heroes' button starts nothing yet: it only turns to the other tab, where the party
        // is chosen.
        popup->ChangeState(Hero);
    }
}

// ---- HeroPanel ----

void BattleUILayer::PopupWorld::HeroPanel::Init(UILayer* uiLayer, UIRoot* owningPopup,
                                                const Share::WorldStage* record, Party* party) {
    popup = dynamic_cast<PopupWorld*>(owningPopup);
    stage = record;
    // Layer and parent are set by hand because the base Init used here takes a finished widget and
    // is given neither. Without the layer, Battle(this) would be null and the start button would
    // do nothing.
    SetLayer(uiLayer);
    parent = owningPopup;
    eng::Widget* panelWidget = getWidget(Helper().getUIFileName("Popup_World_Hero"));
    // The base receives the owned heroes, the party to begin with and the start handler. The back
    // button is bound separately below.
    CommonHeroSelect::Init(
        panelWidget, Data().resourceData.ownedHeroes, party,
        [this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Start);
        },
        nullptr);
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    h.SetChildText(widget, "Txt_Selected_Hero", UiText("ParticipationHero"));
    eng::Widget* back = Find(widget, "Btn_Back");
    eng::Widget* start = Find(widget, "Btn_GotoStage");
    h.SetChildText(back, "Txt_Back", UiText("Back"));
    h.SetChildText(start, "Txt_Start", UiText("Action"));
    h.SetChildText(widget, "Txt_Explain", UiText("LongPressInfo"));
    h.SetChildText(start, "Txt_Spend_Stamina_Value",
                   stage != nullptr ? std::to_string(stage->stamina) : "");
    if (back != nullptr) {
        back->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Back);
        });
    }
}

void BattleUILayer::PopupWorld::HeroPanel::ButtonCallback(eng::Widget* sender,
                                                          eng::TouchEventType event,
                                                          ButtonType type) {
    if (type == Start) {
        // The base calls this at a bright sender's touch end.
        BattleUILayer* battle = Battle(this);
        // The popup is needed as well as the stage, because the area and stage numbers used below
        // are read from it.
        if (battle == nullptr || stage == nullptr || popup == nullptr) {
            return;
        }
        // The stamina is compared at the start itself, since it may have changed while the party
        // was being put together.
        if (Data().getStamina() < stage->stamina) {
            battle->CreatePopupBuyStamina();
            return;
        }
        // Area and stage are packed into one number: area 3, stage 7 becomes 37. Distinct stages
        // keep distinct numbers as long as the stage part stays below 10.
        Data().SetLastWorldStage(popup->area * 10 + popup->stage);
        Doc().PlayEffect(kSoundStart);
        battle->StartWorld(popup->area, popup->stage, placed);
        return;
    }
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    // Going back only changes the tab. The hero panel stays alive, disabled, until the popup is
    // cleared.
    if (popup != nullptr) {
        popup->ChangeState(Info);
    }
    Doc().PlayEffect(PopupWorld::kSoundButton);
}

// ---- PopupHeroReward ----

void BattleUILayer::PopupHeroReward::Init(UILayer* uiLayer) {
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_HeroReward"));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    GameData& data = Data();
    eng::Widget* body = panel != nullptr ? panel : widget;
    const Resource::Account* account = Account();
    // The account's slot count picks both the unlock level and the hero. Without an account the
    // lookups run with slot 0.
    const int slot = account != nullptr ? account->battleSlotNum : 0;
    const int level = data.getSlotUnlockLevel(slot);
    const Resource::Character* hero = data.getSlotUnlockRewardCharacter(slot);
    // A missing hero or design leads to an empty name and no picture, while the popup still opens
    // and can be closed.
    const Share::Character* design = hero != nullptr ? hero->share : nullptr;
    h.SetChildText(body, "Txt_Explain", UiText("BattleFieldStageClearRewardExp"));
    goPost = Find<eng::Button>(body, "Btn_GoPost");
    h.SetChildText(goPost, "Txt_Confirm", UiText("Shortcuts"));
    // The title names the level before the unlock level, the last one to be cleared: an unlock
    // level of 51 is shown as 50.
    h.SetChildText(body, "Txt_PopupName",
                   FormatChecked("BattleFieldStageClearReward",
                                 UiText("BattleFieldStageClearReward"), {level - 1}));
    h.SetChildText(body, "Txt_RewardName", design != nullptr ? design->name : "");
    if (eng::Widget* holder = Find(body, "Pos_Img")) {
        holder->removeAllChildren();
        if (design != nullptr && !design->Icon.empty()) {
            h.SetImage(holder, design->Icon);
        }
    }
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundOpen);
    if (goPost != nullptr) {
        goPost->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, 0);
        });
    }
}

void BattleUILayer::PopupHeroReward::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                    int) {
    if (!UIHelper::IsTap(sender, event) || state == State::Close || state == State::Closing) {
        return;
    }
    // The post screen is asked for before the fade begins. Without a battle layer the tap still
    // closes the popup.
    if (BattleUILayer* battle = Battle(this)) {
        battle->OpenMenuPost();
    }
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
}

// ---- PopupAutoTicket ----

void BattleUILayer::PopupAutoTicket::Init(UILayer* uiLayer, const Share::WorldStage* stage,
                                          Number gold, int rewardFlag) {
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Campaign_Result_AutoTicket"));
    // Becomes true when the first win animation ends, in ActionEndCallback.
    finished = false;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    // The result's widgets sit in a child named Panel inside the popup's own panel, so the search
    // goes one level deeper than in the other popups.
    eng::Widget* body = Find(panel != nullptr ? panel : widget, "Panel");
    coinPanel = Find(body, "Panel_Change_ManaCoin");
    rewardPanel = Find(body, "Pnl_Reward");
    rewardName = Find<eng::BitmapText>(rewardPanel, "Txt_RewardName");
    rewardSort = Find<eng::BitmapText>(rewardPanel, "Txt_RewardSort");
    rewardImage = Find(rewardPanel, "Img_Pos");
    goldLock = Find(body, "Pnl_AfterRebirthGetGoldLock");
    goldLockText = Find<eng::BitmapText>(goldLock, "Txt_GoldLockExp1");
    exitButton = Find<eng::Button>(body, "Btn_Exit");
    noReward = Find<eng::BitmapText>(body, "Txt_NoReward");
    goldText = Find<eng::BitmapText>(body, "Txt_GetGold_Value");
    h.SetChildText(exitButton, "Txt_Confirm", UiText("Confirm"));
    h.SetChildText(body, "Txt_GetGold", UiText("GetGold"));
    h.SetChildText(body, "Txt_Reward", UiText("GetReward"));
    UIHelper::SetText(noReward, UiText("NoReward"));
    // This uses the labels and panels found above, so it has to come after the lookups. It also
    // settles what is visible before the animations start.
    InitUISetting(stage, gold, rewardFlag);
    ActionEndCallback(Start);
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundOpen);
    if (exitButton != nullptr) {
        exitButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, 0);
        });
    }
}

void BattleUILayer::PopupAutoTicket::InitUISetting(const Share::WorldStage* stage, Number gold,
                                                   int rewardFlag) {
    GameData& data = Data();
    // Zero gold stands for a stage whose gold is still locked. The text names the level to clear,
    // one below unlock_lv: 40 for an unlock_lv of 41. The gold label is not written in this case.
    if (gold == Number(0)) {
        Show(goldLock, true);
        UIHelper::SetText(goldLockText,
                          FormatChecked("NotRewardText", DialogText("NotRewardText"),
                                        {stage != nullptr ? stage->unlock_lv - 1 : 0}));
    } else {
        Show(goldLock, false);
        UIHelper::SetText(goldText, gold.getString());
    }
    // Without a reward the function ends here and the no-reward text stays as the layout shows it.
    // The path below hides that text.
    if (rewardFlag == 0 || stage == nullptr) {
        Show(rewardPanel, false);
        Show(coinPanel, false);
        return;
    }
    Show(noReward, false);
    Show(coinPanel, false);
    std::string image;
    std::string name;
    // The line for one stone is the default, used for weapon and hero stone drops. A whole hero
    // replaces it below.
    std::string sort = FormatChecked("Stone", "%s X 1", {DialogText("Stone")});
    if (stage->drop_type == kDropWeapon) {
        if (const Share::Weapon* weapon = data.getWeaponData(stage->drop_data)) {
            image = weapon->StoneImage;
            name = weapon->name;
        }
    } else {
        // Whatever is not a weapon is looked up as a hero, so this branch serves both the stone
        // and the whole hero.
        const Share::Character* hero = data.getCharacterData(stage->drop_data);
        if (hero != nullptr) {
            image = hero->StoneImage;
            name = hero->name;
        }
        if (stage->drop_type == kDropHero) {
            sort = DialogText("EndProduct");
            // A hero already owned is turned into coins, so the owned list is searched by design
            // number. It is read as it stands at this moment: a hero added to it beforehand would
            // count as a duplicate.
            Resource::Character* owned = nullptr;
            for (Resource::Character* c : data.resourceData.ownedHeroes) {
                if (c != nullptr && c->share_character_index == stage->drop_data) {
                    owned = c;
                }
            }
            if (owned != nullptr && hero != nullptr) {
                Show(coinPanel, true);
                // The coins depend on the grade of the owned hero, not of the design. If the table
                // maps grade 3 to 30, a grade 3 hero shows 30; a grade missing from the table
                // shows 0. The amount is only displayed here, and no account value changes.
                const auto coins = data.levelData.exchange_coin.find(owned->grade);
                const int coinCount =
                    coins != data.levelData.exchange_coin.end() ? coins->second : 0;
                Helper().SetChildText(
                    coinPanel, "Txt_Change_ManaCoin_1",
                    FormatChecked("WorldMonsterExPopUp",
                                  Doc().getDataDialogString("WorldMonsterExPopUp", 1),
                                  {hero->name}));
                Helper().SetChildText(
                    coinPanel, "Txt_Change_ManaCoin_2",
                    FormatChecked("WorldMonsterExPopUp",
                                  Doc().getDataDialogString("WorldMonsterExPopUp", 2),
                                  {coinCount}));
            } else if (auto* battle = Battle(this)) {
                // For a hero who is not owned yet, the layer's get-hero event takes the place of
                // the coin panel.
                battle->CreateEventGetHero(data.getRCharacterData(stage->drop_data));
            }
        }
    }
    if (rewardImage != nullptr) {
        rewardImage->removeAllChildren();
        if (!image.empty()) {
            Helper().SetImage(rewardImage, image);
        }
    }
    UIHelper::SetText(rewardName, name);
    UIHelper::SetText(rewardSort, sort);
}

void BattleUILayer::PopupAutoTicket::ActionEndCallback(int ani) {
    if (widget == nullptr) {
        return;
    }
    switch (ani) {
        case Start:
            // Start sets two animations going at once: the win animation and, through the nested
            // call, the stars. When the win animation ends, WinEnd follows with the second one.
            // Each step comes back through this method, which does nothing once the widget is
            // gone.
            eng::LayoutAnimator::play(widget, "Win_Ani_1", [this] { ActionEndCallback(WinEnd); });
            ActionEndCallback(Stars);
            break;
        case WinEnd:
            finished = true;
            eng::LayoutAnimator::play(widget, "Win_Ani_2");
            break;
        default:
            eng::LayoutAnimator::play(widget, "Star_Ani");
            break;
    }
}

void BattleUILayer::PopupAutoTicket::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                    int) {
    if (!UIHelper::IsTap(sender, event) || state == State::Close || state == State::Closing) {
        return;
    }
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
    if (auto* battle = Battle(this)) {
        battle->SetPopupChecker(PopupCheckerSlot::AutoTicket, false);
    }
}

void BattleUILayer::PopupAutoTicket::Clear() {
    // The end callback of Win_Ani_1 holds a bare this, so the animations are stopped before the
    // popup and its widget are taken down.
    if (widget != nullptr) {
        eng::LayoutAnimator::stopAll(widget);
    }
    // The layer pointer is read before the base teardown, and the layer drops its reference to
    // this popup while the popup is still whole.
    if (auto* battle = Battle(this)) {
        battle->ForgetPart(this);
    }
    UIPopupRoot::Clear();
}
