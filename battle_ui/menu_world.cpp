/*
 * Runs the world map page: a mode chooser, a page of stages per area with star rewards, and a boss
 * raid panel. ChangeMenuState decides which of them shows, and the page's Update drives only the
 * visible panel. StagePanel holds the current area. Its ChangeArea paints what belongs to the area
 * at once, while the stage buttons and the reward state are painted by the next Update, which
 * compares cached values (shownArea, shownTaken) with the data. Resetting such a cache to -1 is
 * therefore how a repaint is asked for. A tap on an open stage goes back up to the page, which
 * owns the stage popup and those still fading out.
 */
#include "battle_ui/menu_world.h"

#include <algorithm>
#include <string>

#include "app/document.h"
#include "battle_ui/raid_lobby.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "battle_ui/world_popups.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "play/animation_object.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

// Values of reward_type in an area's WorldReward record. They differ from the kinds the post
// reward popup takes, so CreateRewardPopup translates them.
constexpr int kRewardHeroStone = 0;
constexpr int kRewardWeaponStone = 1;
constexpr int kRewardGems = 2;
// The post reward kinds of those three.
constexpr int kPostHeroStone = 2;
constexpr int kPostWeaponStone = 4;
constexpr int kPostGems = 0;
constexpr int kEventAreaReward = 3;
// The drop_type of a stage that drops weapon stones; SetRewardIcon reads the lower values, 0 and
// 1, as hero stones.
constexpr int kDropWeapon = 2;

std::string Numbered(const char* name, int n) {
    return std::string(name) + std::to_string(n);
}

// False without an account too, so the mode locks, which need this to be true, stay hidden until
// there is account data.
bool NoRebirth() {
    const Resource::Account* account = Account();
    return account != nullptr && account->rebirth_num == 0;
}

// Without an account the level counts as 0, below any positive unlock level.
int StageLevel() {
    const Resource::Account* account = Account();
    return account != nullptr ? account->stage_lv : 0;
}

bool RaidRewardWaits() {
    const Resource::Account* account = Account();
    return account != nullptr && account->isreward != 0;
}

}  // namespace

// ---- MenuWorldMap ----

void BattleUILayer::MenuWorldMap::Init(UILayer* uiLayer, UIRoot* menu, bool animated) {
    // Stays null when the layer is not a BattleUILayer; the code that uses owner checks for that.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, menu, Helper().getUIFileName("Menu_World"));
    MenuRoot::Init(animated);
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    body = Body(this);

    // Both panels are made before ChangeMenuState runs below, because that call switches them off
    // for the mode chooser. A panel whose layout is missing is kept as an object without a widget
    // and is still cleared with the page.
    stagePanel = new StagePanel();
    stagePanel->Init(uiLayer, this);
    if (stagePanel->widget != nullptr) {
        h.AddChildFindGuide(body, stagePanel->widget);
    }
    raidPanel = new BossRaidPanel();
    raidPanel->Init(uiLayer, this);
    if (raidPanel->widget != nullptr) {
        h.AddChildFindGuide(body, raidPanel->widget);
    }

    goldBar.Init(Find<eng::BitmapText>(body, "Txt_Gold"),
                 Find<eng::LoadingBar>(body, "ProgressBar_Gold_Gauge"));
    staminaText = Find<eng::BitmapText>(body, "Txt_Stamina_Value");
    gemText = Find<eng::BitmapText>(body, "Txt_Gem_Value");
    modePanel = Find(body, "Panel_Mode");
    refillPanel = Find(body, "Pnl_Stamina_Recovery");
    refillText = Find<eng::BitmapText>(refillPanel, "Txt_Stamina_Recovery");
    // The lock covers are widgets of their own beside the real buttons, so each carries its own
    // copy of the caption and is shown or hidden in ChangeMenuState.
    fieldLock = Find(modePanel, "Btn_BattleField_Locked");
    raidLock = Find(modePanel, "Btn_BossRaid_Locked");
    eventMark = Find(body, "Clear_Chance_Up");
    alarm = Find(modePanel, "Img_Alarm");
    buyGem = Find(body, "Btn_Purc_Gem");

    const int unlockLevel = Data().levelData.world_unlock_lv;
    h.SetChildText(body, "Txt_Worldmap", UiText("Adventure"));
    h.SetChildText(modePanel, "Txt_SelectMode", UiText("ModeSelect"));
    eng::Widget* fieldButton = Find(modePanel, "Btn_BattleField");
    eng::Widget* raidButton = Find(modePanel, "Btn_BossRaid");
    eng::Widget* pvpButton = Find(modePanel, "Btn_Pvp");
    h.SetChildText(fieldButton, "Txt_BattleField", UiText("GoBattle"));
    h.SetChildText(fieldLock, "Txt_BattleField", UiText("GoBattle"));
    h.SetChildText(eventMark, "Txt_ClearReward", UiText("EventBattleRewardChanceUp"));
    h.SetChildText(eventMark, "Txt_Up", UiText("Increase"));
    h.SetChildText(raidButton, "Txt_BossRaid", UiText("WorldBossRaid"));
    h.SetChildText(raidLock, "Txt_BattleField", UiText("WorldBossRaid"));
    h.SetChildText(pvpButton, "Txt_PvP", UiText("HellGateBattle"));
    h.SetChildText(pvpButton, "Txt_update", UiText("UpdateSoon"));
    const std::string unlockFormat = UiText("WorldStageUnlockLevel");
    h.SetChildText(fieldLock, "Txt_UnlockLevel",
                   FormatChecked("WorldStageUnlockLevel", unlockFormat, {unlockLevel}));
    h.SetChildText(raidLock, "Txt_UnlockLevel",
                   FormatChecked("WorldStageUnlockLevel", unlockFormat, {kRaidUnlockStage}));

    // Needs the panels, the mode panel, the lock covers and the alarm found above, since it sets
    // the visibility of all of them.
    ChangeMenuState(ModeSelect);
    Show(alarm, RaidRewardWaits());

    // One handler serves the page's buttons; type and arg are copied into each lambda. For Mode
    // buttons arg is the state handed to ChangeMenuState, for the others it is unused.
    auto bind = [this](eng::Widget* button, ButtonType type, int arg) {
        OnTap(button, [this, type, arg](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, type, arg);
        });
    };
    bind(Find(body, "Btn_Exit"), Exit, 0);
    bind(fieldButton, Mode, Stage);
    bind(raidButton, Mode, BossRaid);
    bind(pvpButton, Mode, 2);
    bind(Find(body, "Btn_Help"), Help, 0);
    bind(Find(body, "Btn_Fill_Stamina"), FillStamina, 0);
    bind(buyGem, BuyGem, 0);
}

// Switches between the mode chooser, the stage panel and the raid panel, turning the other two off
// each time. Also raises updatable when the state really changes, for TakeUpdatable to hand out.
void BattleUILayer::MenuWorldMap::ChangeMenuState(int next) {
    // A number that is none of the three states selects ModeSelect without touching the panels or
    // the locks, and raises updatable only if another state was active.
    if (next != Stage && next != BossRaid && next != ModeSelect) {
        updatable = updatable || menuState != ModeSelect;
        menuState = ModeSelect;
        return;
    }
    switch (next) {
        case Stage:
            Show(modePanel, false);
            if (raidPanel != nullptr) {
                raidPanel->setEnabled(false);
            }
            if (stagePanel != nullptr) {
                stagePanel->setEnabled(true);
            }
            break;
        case BossRaid:
            // A waiting raid reward is requested as the raid panel opens. The callback captures
            // the layer and not this page, so it uses nothing of the page when it runs.
            if (RaidRewardWaits() && owner != nullptr) {
                BattleUILayer* battle = owner;
                owner->GetWorldbossReward([battle] { battle->CreatePopupYesterdayReward(); });
            }
            Show(modePanel, false);
            if (stagePanel != nullptr) {
                stagePanel->setEnabled(false);
            }
            if (raidPanel != nullptr) {
                raidPanel->setEnabled(true);
            }
            break;
        default:
            Show(modePanel, true);
            if (stagePanel != nullptr) {
                stagePanel->setEnabled(false);
            }
            if (raidPanel != nullptr) {
                raidPanel->setEnabled(false);
            }
            // A lock needs both conditions: after one rebirth the stage level no longer matters.
            // With an unlock level of 30 and no rebirth, stage_lv 29 shows the lock and 30 hides
            // it. The locks are worked out again each time the chooser is entered, not in Update.
            Show(fieldLock, NoRebirth() && StageLevel() < Data().levelData.world_unlock_lv);
            Show(raidLock, NoRebirth() && StageLevel() < kRaidUnlockStage);
            Show(alarm, RaidRewardWaits());
            break;
    }
    // Must compare before menuState is overwritten, or no change would ever be seen.
    if (next != menuState) {
        updatable = true;
    }
    menuState = next;
}

// Opens the popup of one stage, with at most one current popup: the previous one is sent off to
// fade first. The pointer is set before Init runs, and the popup joins the page only if its layout
// loaded.
void BattleUILayer::MenuWorldMap::CreatePopupWorld(int area, int stage, Party* party) {
    ClosePopupWorld();
    popupWorld = new PopupWorld();
    popupWorld->Init(layer, this, area, stage, party);
    if (popupWorld->widget != nullptr && body != nullptr) {
        Helper().AddChildName(body, popupWorld);
    }
}

// Starts the fade of the current popup and moves it from popupWorld to closingPopups. Does nothing
// when none is open.
void BattleUILayer::MenuWorldMap::ClosePopupWorld() {
    if (popupWorld != nullptr) {
        PopupWorld* closing = popupWorld;
        // The popup changes lists before Close is called: Update stops driving it at once, a new
        // popup can take its place, and Clear can still reach it if the page goes away during the
        // fade.
        popupWorld = nullptr;
        closingPopups.push_back(closing);
        closing->Close(CloseActionType::Fade);
    }
}

// Reads the flag and resets it, so one change of state is reported to one caller only; a second
// call returns false until the state changes again.
bool BattleUILayer::MenuWorldMap::TakeUpdatable() {
    const bool was = updatable;
    updatable = false;
    return was;
}

// Refreshes the header by comparing with the last shown values, so texts are rebuilt only on a
// change. The gold bar, the visible panel and the stage popup are driven only in the Stage and
// BossRaid states and stand still in the mode chooser.
void BattleUILayer::MenuWorldMap::Update() {
    MenuRoot::Update();
    const Resource::Account* account = Account();
    if (widget == nullptr || account == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    GameData& data = Data();
    int stamina = 0;
    int secondsToNext = 0;
    // Fills both arguments by reference: the current stamina and the seconds until the next point.
    data.getStamina(stamina, secondsToNext);
    // UpdateIfChanged stores the new value as well as reporting the change, so refilling is
    // already current when it is read here and for the countdown below.
    if (h.UpdateIfChanged(refilling, stamina < kStaminaCap)) {
        Show(refillPanel, refilling);
    }
    if (h.UpdateIfChanged(lastStamina, stamina)) {
        UIHelper::SetText(staminaText, std::to_string(stamina) + "/" + std::to_string(kStaminaCap));
    }
    if (h.UpdateIfChanged(eventShown, data.levelData.isWorldClearEvent)) {
        Show(eventMark, eventShown);
    }
    // The countdown is written on each call without a change check, and only while stamina is
    // under the cap, when its panel is visible.
    if (refilling) {
        UIHelper::SetText(refillText, std::to_string(secondsToNext / 60) + ":" +
                                          std::to_string(secondsToNext % 60));
    }
    if (h.UpdateIfChanged(lastGems, account->cash)) {
        UIHelper::SetText(gemText, std::to_string(account->cash));
    }
    if (menuState == Stage || menuState == BossRaid) {
        if (menuState == Stage && stagePanel != nullptr) {
            stagePanel->Update();
        } else if (menuState == BossRaid && raidPanel != nullptr) {
            raidPanel->Update();
        }
        goldBar.Update();
        if (popupWorld != nullptr) {
            popupWorld->Update();
        }
    }
}

// Takes down the popups first, then the panels, then the page itself. Each pointer is set to null
// before its object is cleared, so code reached from that Clear finds no half-closed object
// through the page.
void BattleUILayer::MenuWorldMap::Clear() {
    if (popupWorld != nullptr) {
        PopupWorld* open = popupWorld;
        popupWorld = nullptr;
        open->Clear();
    }
    // Reads the back of the list anew each round instead of iterating, because a popup's Clear
    // changes the same list. Popping before the call makes sure the loop ends.
    while (!closingPopups.empty()) {
        PopupWorld* closing = closingPopups.back();
        closingPopups.pop_back();
        closing->Clear();  // takes itself out of the list first
    }
    if (stagePanel != nullptr) {
        StagePanel* panel = stagePanel;
        stagePanel = nullptr;
        panel->Clear();
    }
    if (raidPanel != nullptr) {
        BossRaidPanel* panel = raidPanel;
        raidPanel = nullptr;
        panel->Clear();
    }
    MenuRoot::Clear();
}

// Events that are not a finished tap are dropped here, and the others share the click sound at the
// end.
void BattleUILayer::MenuWorldMap::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                 ButtonType type, int arg) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    switch (type) {
        case Exit:
            CloseMenu();
            break;
        case Mode:
            ChangeMenuState(arg);
            break;
        case Help:
            if (owner != nullptr) {
                owner->CreatePopupHelp(kHelpWorldMap);
            }
            break;
        case FillStamina:
            if (owner != nullptr) {
                owner->CreatePopupBuyStamina();
            }
            break;
        case BuyGem:
            if (auto* menu = dynamic_cast<MainMenu*>(parent)) {
                // The sound comes before PopupOpen and the method returns right after it, because
                // opening the shop closes this page and no member may be used afterwards. Without
                // a MainMenu parent only the shared sound plays.
                Doc().PlayEffect(kSoundButton);
                menu->PopupOpen(MainMenu::Shop, true);  // this page goes
                return;
            }
            break;
    }
    Doc().PlayEffect(kSoundButton);
}

// ---- StagePanel ----

void BattleUILayer::MenuWorldMap::StagePanel::Init(UILayer* uiLayer, UIRoot* owningPage) {
    page = dynamic_cast<MenuWorldMap*>(owningPage);
    UIRoot::Init(uiLayer, owningPage, Helper().getUIFileName("Menu_World_Stage"));
    // -1 is no real count of taken rewards, so the first Update that finds a record paints the
    // reward state.
    shownTaken = -1;
    starTotal = 0;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    title = Find<eng::BitmapText>(widget, "Txt_AreaValue");
    prevButton = Find<eng::Button>(widget, "Btn_Prev_Area");
    nextButton = Find<eng::Button>(widget, "Btn_Next_Area");
    rewardButton = Find<eng::Button>(widget, "Btn_Reward");
    rewardText = Find<eng::BitmapText>(rewardButton, "Txt_Star_Number");
    starBar = Find<eng::LoadingBar>(widget, "ProgressBar");
    comingSoon = Find(widget, "Img_ComingSoonCover");
    // The array counts from 0, but the widget names and the stage numbers from 1: stages[0] is
    // stage 1 and "Panel_StageButton_1".
    for (int i = 0; i < kStageCount; ++i) {
        stages[i] = new StageButton();
        stages[i]->Init(uiLayer, this, Find(widget, "Panel_StageButton_" + std::to_string(i + 1)),
                        i + 1);
    }
    for (int j = 0; j < kRewardCount; ++j) {
        eng::Widget* tooltip = Find(widget, Numbered("ToolTip_Star", j + 1));
        tooltips[j] = tooltip;
        // Hidden through the enabled state, the one the hold helper switches.
        Enable(tooltip, false);
        tooltipNames[j] = Find<eng::BitmapText>(tooltip, "Txt_RewardName");
        tooltipCounts[j] = Find<eng::BitmapText>(tooltip, "Txt_RewardSortEA");
        tooltipImages[j] = Find(tooltip, "Pos_RewardImg");
        // Every touch event is passed on, without the tap check used elsewhere, because the
        // tooltip has to follow both the press and the release. The lambda captures the tooltip
        // widget and not the panel.
        OnTap(Find(widget, "Sp_Star" + std::to_string(j + 1) + "_TouchArea"),
              [tooltip](eng::Widget* sender, eng::TouchEventType event) {
                  UIHelper::getInstance()->TouchEnabledCallback(sender, event, tooltip);
              });
        eng::Widget* star = Find(widget, "Star_" + std::to_string(j + 1));
        completeMarks[j] = Find(star, "Reward_Complete");
        h.SetChildText(completeMarks[j], "Txt_Complete", UiText("RewardComplete"));
    }
    area = CurentArea();
    ChangeArea();
    EnableMoveButton();

    auto bind = [this](eng::Widget* button, ButtonType type, int arg) {
        OnTap(button, [this, type, arg](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, type, arg);
        });
    };
    bind(rewardButton, Reward, 0);
    bind(prevButton, PrevArea, 0);
    bind(nextButton, NextArea, 0);
    for (StageButton* button : stages) {
        bind(button->widget, StageSelect, button->stage);
    }
    bind(Find(widget, "Btn_Back"), Back, 0);
}

// The highest area the player has reached, at least 1 and at most the last area in the data.
// worldStageLv holds the area in front of its last digit: 37 gives area 3, while 5 gives 0 and is
// raised to 1. Without an account the answer starts from 1.
int BattleUILayer::MenuWorldMap::StagePanel::MaxArea() const {
    const Resource::Account* account = Account();
    const int reached = account != nullptr ? account->worldStageLv / 10 : 1;
    return std::min(Data().getWorldMaxArea(), std::max(1, reached));
}

// The area to open with: that of the last world stage, or the highest reached area when there is
// none. The subtraction keeps a tenth stage in its own area: 20 gives 19 / 10 = 1, while 21 gives
// 2.
int BattleUILayer::MenuWorldMap::StagePanel::CurentArea() const {
    const int last = Data().updateUserData.lastWorldStage;
    return last > 0 ? (last - 1) / 10 : MaxArea();
}

// The last page the arrows may reach. Once the final area is reached, one extra page past it holds
// the coming-soon cover. With 5 areas, a player in area 3 stops at 3, and a player in area 5 can
// go on to 6.
int BattleUILayer::MenuWorldMap::StagePanel::LastPage() const {
    const int areas = Data().getWorldMaxArea();
    const int reachable = MaxArea();
    return reachable < areas ? reachable : areas + 1;
}

// Moves to an area by number. The number is held between 1 and LastPage, so the arrow taps can
// pass area - 1 or area + 1 without checking the ends.
void BattleUILayer::MenuWorldMap::StagePanel::ChangeArea(int next) {
    area = std::min(std::max(next, 1), LastPage());
    ChangeArea();
    EnableMoveButton();
}

void BattleUILayer::MenuWorldMap::StagePanel::EnableMoveButton() {
    Bright(prevButton, area > 1);
    Bright(nextButton, area < LastPage());
}

// Paints the parts that depend on the area alone: title, star total, bar, and the tooltips with
// the reward's name, picture and counts. The overload without an argument uses the stored area and
// leaves the arrows alone, so callers that move must also call EnableMoveButton.
void BattleUILayer::MenuWorldMap::StagePanel::ChangeArea() {
    GameData& data = Data();
    UIHelper::SetText(title,
                      FormatChecked("WorldStageTitle", DialogText("WorldStageTitle"), {area}));
    // True only on the extra page that LastPage allows. There is no stage or reward data for it,
    // so only the title and the cover are set, and Update skips this page as well.
    const bool beyond = area > data.getWorldMaxArea();
    Show(comingSoon, beyond);
    if (beyond) {
        return;
    }
    // Sums the star grades of the area's stages. Update and the bar rely on this total, which is
    // counted again only here and not on each frame.
    starTotal = 0;
    for (int stage = 1; stage <= kStageCount; ++stage) {
        starTotal += data.getWorldStageGrade(area, stage);
    }
    std::string name;
    std::string image;
    const Share::WorldReward* reward = data.getWorldRewardData(area);
    if (reward != nullptr) {
        // At most one of hero and weapon is looked up, depending on reward_type, since reward_data
        // is an id in a different table for each. If the lookup fails, name and image stay empty
        // and the tooltips show no picture.
        const Share::Character* hero = reward->reward_type == kRewardHeroStone
                                           ? data.getCharacterData(reward->reward_data)
                                           : nullptr;
        const Share::Weapon* weapon = reward->reward_type == kRewardWeaponStone
                                          ? data.getWeaponData(reward->reward_data)
                                          : nullptr;
        if (hero != nullptr) {
            name = hero->name + " " + DialogText("Stone");
            image = hero->StoneImage;
        } else if (weapon != nullptr) {
            name = weapon->name + " " + DialogText("Stone");
            image = weapon->StoneImage;
        } else if (reward->reward_type == kRewardGems) {
            name = DialogText("Cash");
            image = "Gem.png";
        }
    }
    for (int j = 0; j < kRewardCount; ++j) {
        UIHelper::SetText(tooltipNames[j], name);
        // The reward steps share one kind of reward and differ only in count. A list shorter than
        // the number of steps gives "X0" for the rest.
        const int count = reward != nullptr && j < static_cast<int>(reward->rewrad_num.size())
                              ? reward->rewrad_num[j]
                              : 0;
        UIHelper::SetText(tooltipCounts[j], "X" + std::to_string(count));
        if (tooltipImages[j] != nullptr) {
            // The old picture is removed even when there is no new one, or the previous area's
            // reward would stay in the tooltip.
            tooltipImages[j]->removeAllChildren();
            if (!image.empty()) {
                Helper().SetImage(tooltipImages[j], image);
            }
        }
    }
    if (starBar != nullptr) {
        starBar->setPercent(static_cast<float>(starTotal) * 100.0f / kStarsFull);
    }
    // A first setting that holds until Update finds the area's reward record and decides by the
    // next untaken step. Resetting shownTaken below forces that pass even if both areas have the
    // same count.
    Bright(rewardButton, starTotal >= kStarsFull);
    shownTaken = -1;
}

// Lets each button refresh itself, then repaints the reward button, marks and text when the number
// of taken rewards differs from the one shown. This is also how a newly claimed reward appears.
void BattleUILayer::MenuWorldMap::StagePanel::Update() {
    UIRoot::Update();
    GameData& data = Data();
    if (widget == nullptr || area > data.getWorldMaxArea()) {
        return;
    }
    for (StageButton* button : stages) {
        button->Update(area);
    }
    const Resource::WorldReward* record = data.getRWorldRewardData(area);
    if (record == nullptr || !Helper().UpdateIfChanged(shownTaken, record->reward_num)) {
        return;
    }
    const int taken = shownTaken;
    // Bright when the stars cover the next step and a step is left. Steps lie kStarsPerReward
    // apart: if that were 10, one reward taken means the next needs 1 * 10 + 10 = 20 stars.
    Bright(rewardButton,
           starTotal >= taken * kStarsPerReward + kStarsPerReward && taken < kRewardCount);
    for (int j = 0; j < kRewardCount; ++j) {
        Show(completeMarks[j], j < taken);
    }
    // When every step is taken there is no next one, so the text stays at the full star count
    // instead of running past it.
    const int needed =
        taken < kRewardCount ? taken * kStarsPerReward + kStarsPerReward : kStarsFull;
    UIHelper::SetText(rewardText,
                      FormatChecked("GetStartReward", UiText("GetStartReward"), {needed}));
}

// Runs for both on and off. Forgetting shownArea makes the buttons read their data again although
// the area is the same, so new grades show when the player comes back; ChangeArea does the same
// for the star total.
void BattleUILayer::MenuWorldMap::StagePanel::setEnabled(bool on) {
    UIRoot::setEnabled(on);
    for (StageButton* button : stages) {
        if (button != nullptr) {
            button->shownArea = -1;
        }
    }
    // Closes a tooltip that was still held open when the panel was switched.
    for (eng::Widget* tooltip : tooltips) {
        Enable(tooltip, false);
    }
    ChangeArea();
}

// Clears the buttons before the panel whose layout holds their widgets. The loop variable is a
// reference to the pointer, so the array entry itself becomes null before the button's Clear runs.
void BattleUILayer::MenuWorldMap::StagePanel::Clear() {
    for (StageButton*& button : stages) {
        if (button != nullptr) {
            StageButton* gone = button;
            button = nullptr;
            gone->Clear();
        }
    }
    UIRoot::Clear();
}

// Runs as the callback of RewardWorld and shows what was granted. Without a reward record or a
// BattleUILayer it does nothing.
void BattleUILayer::MenuWorldMap::StagePanel::CreateRewardPopup() {
    GameData& data = Data();
    const Share::WorldReward* reward = data.getWorldRewardData(area);
    auto* battle = dynamic_cast<BattleUILayer*>(layer);
    if (reward == nullptr || battle == nullptr) {
        return;
    }
    // shownTaken is the count Update last painted, so it indexes the step just claimed as long as
    // Update has not yet painted the new count: with one reward taken before, t is 1, the second
    // entry. The -1 of a fresh area is read as 0.
    const int t = std::max(shownTaken, 0);
    const int count = t < static_cast<int>(reward->rewrad_num.size()) ? reward->rewrad_num[t] : 0;
    // Gems are the default, so a reward_type other than the two stone kinds is shown as gems.
    int kind = kPostGems;
    if (reward->reward_type == kRewardHeroStone) {
        kind = kPostHeroStone;
    } else if (reward->reward_type == kRewardWeaponStone) {
        kind = kPostWeaponStone;
    }
    battle->CreatePopupPostReward(kind, reward->reward_data, count);
    // The step is sent with 10 added: the first reward reports "10", the second "11".
    Doc().EventTracking(kEventAreaReward, std::to_string(t + 10), std::to_string(area));
}

void BattleUILayer::MenuWorldMap::StagePanel::ButtonCallback(eng::Widget* sender,
                                                             eng::TouchEventType event,
                                                             ButtonType type, int arg) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    switch (type) {
        case Reward:
            if (auto* battle = dynamic_cast<BattleUILayer*>(layer)) {
                battle->RewardWorld(area, [this] { CreateRewardPopup(); });
            }
            break;
        case PrevArea:
            ChangeArea(area - 1);
            break;
        case NextArea:
            ChangeArea(area + 1);
            break;
        case StageSelect:
            // A locked stage or a number out of range returns before the sound, so the tap has no
            // effect at all. isOpen answers from the button's last Update. The range check comes
            // first because arg - 1 is used as an index.
            if (arg < 1 || arg > kStageCount || stages[arg - 1] == nullptr ||
                !stages[arg - 1]->isOpen() || page == nullptr) {
                return;
            }
            page->CreatePopupWorld(area, arg, nullptr);
            break;
        case Back:
            if (page != nullptr) {
                page->ChangeMenuState(ModeSelect);
            }
            break;
    }
    Doc().PlayEffect(kSoundButton);
}

// ---- StageButton ----

void BattleUILayer::MenuWorldMap::StagePanel::StageButton::Init(UILayer* uiLayer, UIRoot* panel,
                                                                eng::Widget* button, int number) {
    UIRoot::Init(uiLayer, panel);
    stage = number;
    shownArea = -1;
    TakeWidget(button);
    if (widget == nullptr) {
        return;
    }
    lockPanel = Find(widget, "Lock");
    unlockPanel = Find(widget, "Unlock");
    lockImage = Find(lockPanel, "Pos_Img");
    unlockImage = Find(unlockPanel, "Pos_Img");
    marker = Find(widget, "NowIndicateAniPos");
    nameText = Find<eng::BitmapText>(widget, "Txt_StageName");
    for (int i = 0; i < 3; ++i) {
        stars[i] = Find<eng::CheckBox>(unlockPanel, Numbered("Star", i + 1));
    }
    // The lock panel and the cover inside it are both named "Lock", so the inner one is asked for
    // directly from the panel by getChildByName rather than through Find.
    innerLock = lockPanel != nullptr ? dynamic_cast<eng::Widget*>(lockPanel->getChildByName("Lock"))
                                     : nullptr;
    if (innerLock == nullptr) {
        Find(lockPanel, "Lock");  // reports the miss
    }
    unlockText = Find<eng::BitmapText>(innerLock, "Txt_UnlockLevel");
}

// Repaints only when the area differs from the last one painted. A change inside the same area,
// such as a better grade, appears only after the panel's setEnabled has reset shownArea to -1.
void BattleUILayer::MenuWorldMap::StagePanel::StageButton::Update(int area) {
    if (widget == nullptr || area == shownArea) {
        return;
    }
    shownArea = area;
    GameData& data = Data();
    open = data.IsWorldStageUnlock(area, stage);
    SetRewardIcon(area, stage);
    Show(lockPanel, !open);
    Show(lockImage, !open);
    Show(unlockPanel, open);
    Show(unlockImage, open);
    if (open) {
        const int grade = data.getWorldStageGrade(area, stage);
        for (int i = 0; i < 3; ++i) {
            if (stars[i] != nullptr) {
                // The grade is the number of lit stars: grade 2 selects the first two boxes and
                // clears the third.
                stars[i]->setSelected(i < grade);
            }
        }
        if (marker != nullptr) {
            marker->removeAllChildren();
            const Resource::Account* account = Account();
            // Splits worldStageLv into area and stage, 23 into 2 and 3, and lets CalWorldNextStage
            // turn the pair into the stage to play next. Only the button matching both numbers
            // gets the marker; without an account the pair starts as 1 and 0.
            int nextArea = account != nullptr ? account->worldStageLv / 10 : 1;
            int nextStage = account != nullptr ? account->worldStageLv % 10 : 0;
            data.CalWorldNextStage(nextArea, nextStage);
            if (nextArea == area && nextStage == stage) {
                marker->addChild(AnimationObject::createWithIndex(kNextMarker));
            }
        }
    } else {
        const Share::WorldStage* record = data.getWorldStageData(area, stage);
        const bool levelShort = record != nullptr && StageLevel() < record->unlock_lv;
        // The inner cover with the level text shows when the level is too low or the stage has no
        // record. A stage locked for another reason shows the lock panel without it.
        Show(innerLock, levelShort || record == nullptr);
        if (levelShort) {
            // Prints one less than the level tested above: with unlock_lv 51 the stage is short of
            // level up to 50, and the text says 50.
            UIHelper::SetText(
                unlockText, FormatChecked("WorldStageUnlockLevel", UiText("WorldStageUnlockLevel"),
                                          {record->unlock_lv - 1}));
        }
    }
    UIHelper::SetText(nameText, std::to_string(area) + "-" + std::to_string(stage));
}

// Puts the stone picture of the stage's drop on the button. drop_type selects the table that
// drop_data is looked up in; an unknown type, a missing record or a failed lookup leaves the
// picture empty.
void BattleUILayer::MenuWorldMap::StagePanel::StageButton::SetRewardIcon(int area, int number) {
    GameData& data = Data();
    const Share::WorldStage* record = data.getWorldStageData(area, number);
    std::string image;
    if (record != nullptr && record->drop_type == kDropWeapon) {
        if (const Share::Weapon* weapon = data.getWeaponData(record->drop_data)) {
            image = weapon->StoneImage;
        }
    } else if (record != nullptr && record->drop_type >= 0 && record->drop_type < kDropWeapon) {
        if (const Share::Character* hero = data.getCharacterData(record->drop_data)) {
            image = hero->StoneImage;
        }
    }
    // Both the locked and the unlocked holder are filled, as Update shows one or the other. Old
    // children go first, so pictures do not pile up while paging and an area without a picture
    // does not keep the former one.
    for (eng::Widget* holder : {lockImage, unlockImage}) {
        if (holder != nullptr) {
            holder->removeAllChildren();
            if (!image.empty()) {
                Helper().SetImage(holder, image);
            }
        }
    }
}
