/*
 * Runs the quest page with its three tabs: daily quests, achievements and raid achievements. Init
 * finds the widgets, wires the tabs and builds all three lists once; after that Update polls the
 * game data and rewrites what changed, for the open tab's rows only. The `last...` fields hold
 * what is on screen, so setting one to an impossible value forces a redraw. Tapping a cell fills
 * the detail panel beside the grid and marks that achievement as seen. A daily row's button opens
 * the reward popup, and it is the popup's Accept that sends the request.
 */
#include "battle_ui/menu_quest.h"

#include <algorithm>
#include <string>

#include "app/document.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/scroll_view.h"
#include "play/help_monster.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
constexpr int kSoundPopupOpen = 15;
constexpr int kSoundReward = 16;
constexpr int kDailyAlarm = 2;
constexpr int kAchieveAlarm = 7;
constexpr int kRaidAlarm = 8;
// Both tables are in tab order, since a tab's number is used directly as an index into `pages`.
// The alarm kinds listed in Update follow the same order.
constexpr const char* kPageNames[3] = {"DailyQ", "Achievement", "RaidQuest"};
constexpr const char* kTabBoxes[3] = {"CheckBox_DailyQ", "CheckBox_Achieve", "CheckBox_RaidQuest"};

std::string Percent(int v) {
    return "+" + Int(v) + "%";
}

// The page's "ListView" moves its "Slider".
void BindScrollBar(eng::Widget* page) {
    // Looks the children up quietly first; a missing list is then searched for again through the
    // helper so that the miss is reported. A missing slider is accepted, and the list simply
    // scrolls without one.
    auto* view =
        page != nullptr ? dynamic_cast<eng::ListView*>(page->getChildByName("ListView")) : nullptr;
    auto* slider =
        page != nullptr ? dynamic_cast<eng::Slider*>(page->getChildByName("Slider")) : nullptr;
    if (view == nullptr) {
        Helper().FindChild<eng::ListView>(page, "ListView");  // reports the miss
        return;
    }
    if (slider != nullptr) {
        view->setUserObject(slider);
    }
    view->addEventListener([](eng::Widget* sender, eng::ScrollEventType event) {
        UIHelper::getInstance()->ScrollViewSliderChangeCallback(sender, event);
    });
}

}  // namespace

// ---- MenuQuest ----

void BattleUILayer::MenuQuest::Init(UILayer* uiLayer, UIRoot* menu, bool animated) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, menu, Helper().getUIFileName("Menu_Quest"));
    MenuRoot::Init(animated);
    // Values the data cannot hold, so the first Update writes the gems, the count and the medals,
    // even when they are 0.
    lastGems = -1;
    lastCount = -1;
    lastMedal = Number(-1);
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    body = Body(this);
    for (int i = 0; i < 3; ++i) {
        pages[i] = Find(body, kPageNames[i]);
    }
    countText = Find<eng::BitmapText>(body, "Txt_Quest_List_Value");
    gemText = Find<eng::BitmapText>(body, "Txt_Gem_Value");
    h.SetChildText(body, "Txt_Quest", UiText("Quest"));
    h.SetChildText(body, "Txt_DailyQuest", UiText("DailyQuest"));
    h.SetChildText(body, "Txt_Achieve", UiText("Achievement"));
    h.SetChildText(body, "Txt_RaidQuest", UiText("RaidQuest"));
    h.SetChildText(body, "Txt_QuestList", UiText("QuestList"));
    for (int i = 0; i < 3; ++i) {
        // The layout numbers its marks from 1: tab 0 has "Img_Alarm_1".
        alarms[i] = Find(body, "Img_Alarm_" + Int(i + 1));
    }

    eng::Widget* daily = pages[Daily];
    // The lookups start from the tab's own page and not from `body`, because names such as
    // "Txt_RewardBuff", "Img_Pos" and "ListView" occur in more than one page.
    dailyBuff = Find<eng::BitmapText>(daily, "Txt_RewardBuff_Money");
    h.SetChildText(daily, "Txt_RewardBuff", UiText("DailyQuestAchieveBuff"));
    h.SetChildText(daily, "Txt_RewardBuff_Money_C", UiText("DailyQuestBuffName"));
    h.SetChildText(daily, "Txt_Expalin", UiText("DailyQuestInitializeTime"));

    eng::Widget* achieve = pages[Achieve];
    dpsBuff = Find<eng::BitmapText>(achieve, "Txt_RewardBuff_DPS_Value");
    tapBuff = Find<eng::BitmapText>(achieve, "Txt_RewardBuff_Touch_Value");
    achievePicture = Find(achieve, "Img_Pos");
    achieveName = Find<eng::BitmapText>(achieve, "Txt_AchieveName");
    achieveProgress = Find<eng::BitmapText>(achieve, "Txt_AchieveIng");
    achieveContent = Find<eng::BitmapText>(achieve, "Txt_AchieveContent");
    achieveReward = Find<eng::BitmapText>(achieve, "Txt_RewardValue");
    achieveDone = Find(achieve, "Img_Complete");
    achieveNotDone = Find(achieve, "Img_NoComplete");
    h.SetChildText(achieve, "Txt_RewardBuff", UiText("AchievementAchieveBuff"));
    h.SetChildText(achieve, "Txt_RewardBuff_DPS_Value_C", UiText("AchievementBuffHeroDmg"));
    h.SetChildText(achieve, "Txt_RewardBuff_Touch_Value_C", UiText("AchievementBuffTouchDmg"));
    h.SetChildText(achieve, "Txt_Reward", UiText("AchievementRewardBuff"));

    eng::Widget* raid = pages[Worldboss];
    // This label takes the total buff of the raid achievements and is written by Update; the "_1"
    // label below takes the selected cell's own buff and is written by SelectAchieveWB.
    raidBuff = Find<eng::BitmapText>(raid, "Txt_BuffNameValue");
    raidCellBuff = Find<eng::BitmapText>(raid, "Txt_BuffNameValue_1");
    raidDone = Find(raid, "Img_RaidComplete");
    raidNotDone = Find(raid, "Img_RaidInComplete");
    medalText = Find<eng::BitmapText>(raid, "Txt_Medal_Value");
    needMedal = Find<eng::BitmapText>(raid, "Txt_NeedMedalValue");
    raidName = Find<eng::BitmapText>(Find(raid, "Pnl_RaidQuestName"), "Txt_RaidQuestName");
    figureHolder = Find(Find(raid, "Pnl_JimmyImage"), "Img_Pos_Jimmy");
    h.SetChildText(raid, "Txt_RewardBuff", UiText("RaidQuestAchieveBuff"));
    h.SetChildText(raid, "Txt_RaidQuestExp", UiText("RaidQuestExp"));
    h.SetChildText(raid, "Txt_BuffName", UiText("DpsBuffJimmy"));
    h.SetChildText(raid, "Txt_BuffName_1", UiText("DpsBuffJimmy"));
    h.SetChildText(raid, "Txt_AccuMedal", UiText("MyMedal"));
    h.SetChildText(raid, "Txt_NeedMedal", UiText("NeedMedal"));

    // The boxes have to be in the group before ChangeType checks one of them.
    AddCheckBoxes(tabGroup, body, kTabBoxes);
    tabGroup.Init([this](int t) { GroupCallback(t); });
    // Called directly and not through GroupCallback, which would play the click sound on opening.
    // The daily rows do not exist yet, so its loop over them does nothing here.
    ChangeType(Daily);
    for (eng::Widget* page : pages) {
        BindScrollBar(page);
    }
    CreateList();
    // Hidden to begin with; Update shows a mark when its alarm differs from the remembered state.
    for (eng::Widget* mark : alarms) {
        Show(mark, false);
    }
    auto bind = [this](eng::Widget* button, ButtonType t) {
        if (button != nullptr) {
            button->addTouchEventListener([this, t](eng::Widget* sender, eng::TouchEventType e) {
                // The last argument is a cell number and matters only to the grid cells; these
                // buttons pass 0.
                ButtonCallback(sender, e, t, 0);
            });
        }
    };
    bind(Find<eng::Button>(body, "Btn_Exit"), Close);
    bind(Find<eng::Button>(body, "Btn_Help"), Help);
    bind(Find<eng::Button>(body, "Btn_Purc_Gem"), Shop);
    bind(Find<eng::Button>(achieve, "Btn_Achievement"), PlatformAchievements);
}

// Opens one tab and hides the other two. A number outside the tabs changes nothing.
void BattleUILayer::MenuQuest::ChangeType(int t) {
    if (t < Daily || t > Worldboss) {
        return;
    }
    type = t;
    tabGroup.Check(t);
    // The three tabs share one count label and one remembered count. If 3 daily quests and 3
    // achievements were done, the count would look unchanged after a switch, and the label would
    // keep the daily total while the new tab's buffs stayed unwritten.
    lastCount = -1;
    for (int i = 0; i < 3; ++i) {
        Enable(pages[i], i == t);
    }
    // The rows are put back to their unrewarded look along with the page; the next Update brings
    // "Done" back on those already rewarded.
    if (t == Daily) {
        for (MenuQuestDailyList* row : dailyRows) {
            row->setEnabled(true);
        }
    }
}

void BattleUILayer::MenuQuest::GroupCallback(int t) {
    ChangeType(t);
    Doc().PlayEffect(kSoundButton);
}

// Only appends, so it must run on empty lists: once per opening, or after ClearList. The parts
// keep plain pointers to the daily records and achievement designs, which must therefore outlive
// them.
void BattleUILayer::MenuQuest::CreateList() {
    GameData& data = Data();
    UIHelper& h = Helper();
    // Daily quests in type order.
    auto* dailyView = Find<eng::ListView>(pages[Daily], "ListView");
    for (auto& [questType, record] : data.resourceData.dailyQuests) {
        eng::Widget* templ = MenuQuestDailyList::getWidget();
        if (templ == nullptr || dailyView == nullptr) {
            break;
        }
        eng::Widget* row = templ->clone();
        auto* part = new MenuQuestDailyList();
        part->Init(layer, this, row, record.get());
        dailyView->pushBackItem(row);
        dailyRows.push_back(part);
    }
    // Achievement and raid grids, four cells a row.
    auto grid = [this, &h](const RecordMap<Share::Achievement>& design, int page,
                           const char* rowLayout, ButtonType button, auto make) {
        auto* view = Find<eng::ListView>(pages[page], "ListView");
        if (view == nullptr) {
            return;
        }
        std::vector<const Share::Achievement*> list;
        for (auto& entry : design) {
            list.push_back(entry.second.get());
        }
        // Rounds up: 10 entries at 4 a row give (10 + 3) / 4 = 3 rows, and no entries give 0 rows.
        const int rows = static_cast<int>((list.size() + kCellsPerRow - 1) / kCellsPerRow);
        for (int r = 0; r < rows; ++r) {
            eng::Widget* row = UIRoot::getWidget(h.getUIFileName(rowLayout));
            if (row == nullptr) {
                break;
            }
            for (int c = 0; c < kCellsPerRow; ++c) {
                // The place in the design map's order. SelectAchieve and SelectAchieveWB use the
                // same number as an index into the cell vectors, so each row layout must contain
                // all its "Img_Pos" cells for the two to agree.
                const int n = r * kCellsPerRow + c;
                eng::Widget* cell = Find(row, "Img_Pos" + Int(c + 1));
                if (cell == nullptr) {
                    continue;
                }
                // The spare cells of the last row are hidden and get no listener: with 10 entries,
                // places 10 and 11 are left over.
                if (n >= static_cast<int>(list.size())) {
                    Show(cell, false);
                    continue;
                }
                make(cell, list[static_cast<size_t>(n)]);
                cell->setTouchEnabled(true);
                cell->addTouchEventListener(
                    [this, button, n](eng::Widget* sender, eng::TouchEventType e) {
                        // `n` is captured by value, so each cell reports its own place and not the
                        // loop's final one.
                        ButtonCallback(sender, e, button, n);
                    });
            }
            view->pushBackItem(row);
        }
    };
    grid(data.shareData.achievements, Achieve, "Menu_Quest_List_Achieve", SelectAchieveCell,
         [this](eng::Widget* cell, const Share::Achievement* a) {
             auto* part = new MenuQuestAchieveList();
             part->Init(layer, this, cell, a);
             achieveCells.push_back(part);
         });
    grid(data.shareData.worldbossAchievements, Worldboss, "Menu_Quest_List_RaidQuest",
         SelectRaidCell, [this](eng::Widget* cell, const Share::Achievement* a) {
             auto* part = new MenuQuestWorldbossList();
             part->Init(layer, this, cell, a);
             raidCells.push_back(part);
         });
    // Done after all rows are in, as the check concerns the filled list. The lambda holds the list
    // and not the page.
    for (eng::Widget* page : pages) {
        auto* view = page != nullptr
                         ? dynamic_cast<eng::ListView*>(page->getChildByName("ListView"))
                         : nullptr;
        if (view != nullptr) {
            view->runAction(eng::CallFunction::create(
                [view] { UIHelper::getInstance()->ScrollViewEnableCheck(view); }));
        }
    }
    // With no design entries the detail panels stay empty.
    if (!achieveCells.empty()) {
        // Selecting counts as seeing, so a new mark on the first cell is cleared as soon as the
        // page is built, whichever tab is open. The same holds for the raid grid.
        SelectAchieve(0);
    }
    if (!raidCells.empty()) {
        SelectAchieveWB(0);
    }
}

// Each part gets its own Clear before its pointer is dropped. Emptying the vectors also keeps
// Update and the two select methods from reaching cleared parts.
void BattleUILayer::MenuQuest::ClearList() {
    for (MenuQuestDailyList* row : dailyRows) {
        row->Clear();
    }
    for (MenuQuestAchieveList* cell : achieveCells) {
        cell->Clear();
    }
    for (MenuQuestWorldbossList* cell : raidCells) {
        cell->Clear();
    }
    dailyRows.clear();
    achieveCells.clear();
    raidCells.clear();
}

void BattleUILayer::MenuQuest::Clear() {
    // The parts sit on widgets inside the page's layout, so they are cleared before the base
    // clears the page.
    ClearList();
    MenuRoot::Clear();
}

void BattleUILayer::MenuQuest::Update() {
    MenuRoot::Update();
    const Resource::Account* account = Account();
    if (widget == nullptr || account == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    GameData& data = Data();
    // UpdateIfChanged stores the new value in its first argument and reports whether it differed,
    // which is why the code below can print the `last...` fields.
    if (h.UpdateIfChanged(lastGems, account->cash)) {
        UIHelper::SetText(gemText, Int(account->cash));
    }
    // All three marks are kept current whatever tab is open, so a closed tab can still call for
    // attention.
    const int alarmKinds[3] = {kDailyAlarm, kAchieveAlarm, kRaidAlarm};
    for (int i = 0; i < 3; ++i) {
        if (h.UpdateIfChanged(lastAlarms[i], data.getUIAlarm(alarmKinds[i]))) {
            Show(alarms[i], lastAlarms[i]);
        }
    }
    switch (type) {
        case Daily:
            // The buff text is refreshed together with the count. A percentage that moved without
            // the count would show only at the next count change or when the tab is opened again.
            if (h.UpdateIfChanged(lastCount, data.dailyRewardedCount)) {
                UIHelper::SetText(countText, "(" + Int(lastCount) + "/" +
                                                 Int(data.resourceData.dailyQuests.size()) + ")");
                UIHelper::SetText(dailyBuff, Percent(data.dailyGoldPercent));
            }
            for (MenuQuestDailyList* row : dailyRows) {
                row->Update();
            }
            break;
        case Achieve:
            if (h.UpdateIfChanged(lastCount, account->achievementCount)) {
                UIHelper::SetText(countText, "(" + Int(lastCount) + "/" +
                                                 Int(data.shareData.achievements.size()) + ")");
                UIHelper::SetText(dpsBuff, Percent(data.achieveDpsPercent));
                UIHelper::SetText(tapBuff, Percent(data.achieveTapPercent));
            }
            for (MenuQuestAchieveList* cell : achieveCells) {
                cell->Update();
            }
            break;
        case Worldboss: {
            Number medals;
            medals = account->medal;
            // Unlike the count, the medal label belongs to this tab alone, so ChangeType need not
            // reset its remembered value.
            if (h.UpdateIfChanged(lastMedal, medals)) {
                UIHelper::SetText(medalText, medals.getString());
            }
            if (h.UpdateIfChanged(lastCount, account->wbAchievementCount)) {
                UIHelper::SetText(countText, "(" + Int(lastCount) + "/" +
                                                 Int(data.shareData.worldbossAchievements.size()) +
                                                 ")");
                UIHelper::SetText(raidBuff, Percent(data.wbAchieveDpsPercent));
            }
            for (MenuQuestWorldbossList* cell : raidCells) {
                cell->Update();
            }
            break;
        }
    }
}

// Moves the glow to one cell and fills the detail panel from its design. A number outside the grid
// leaves the earlier selection as it was.
void BattleUILayer::MenuQuest::SelectAchieve(int cell) {
    if (cell < 0 || cell >= static_cast<int>(achieveCells.size())) {
        return;
    }
    selectedAchieve = cell;
    // Goes through the whole grid so the old glow is switched off without having to remember which
    // cell had it.
    for (size_t i = 0; i < achieveCells.size(); ++i) {
        achieveCells[i]->Select(static_cast<int>(i) == cell);
    }
    const Share::Achievement* a = achieveCells[static_cast<size_t>(cell)]->achievement;
    if (a == nullptr) {
        return;
    }
    GameData& data = Data();
    Helper().SetImage(achievePicture, a->Image);
    UIHelper::SetText(achieveName, a->name);
    const Number progress = data.getAchievementData(a);
    // A progress of -1 means there is no figure to show, so the line is hidden. Otherwise it is
    // capped at the target: 130 of 100 reads "(100/100)".
    if (progress == Number(-1)) {
        Show(achieveProgress, false);
    } else {
        Show(achieveProgress, true);
        const Number shown = progress > a->complete_data ? a->complete_data : progress;
        UIHelper::SetText(achieveProgress,
                          "(" + shown.getString() + "/" + a->complete_data.getString() + ")");
    }
    // The text is chosen by the achievement's type: type 3 uses the dialog text "AchievExp3". The
    // reward line below is chosen the same way by reward type.
    const std::string content = "AchievExp" + Int(a->type);
    UIHelper::SetText(achieveContent, FormatChecked(content, DialogText("AchievExp", a->type),
                                                    {a->complete_data.getString()}));
    const std::string reward = "AchievReward" + Int(a->reward_type);
    UIHelper::SetText(
        achieveReward,
        FormatChecked(reward, DialogText("AchievReward", a->reward_type), {a->reward_data}));
    // Having a record at all is what counts as complete; the progress shown above plays no part in
    // it.
    const bool held = data.getRAchievementData(a->index) != nullptr;
    Show(achieveDone, held);
    Show(achieveNotDone, !held);
}

// The raid counterpart of SelectAchieve, which also swaps the figure beside the grid.
void BattleUILayer::MenuQuest::SelectAchieveWB(int cell) {
    if (cell < 0 || cell >= static_cast<int>(raidCells.size())) {
        return;
    }
    selectedRaid = cell;
    for (size_t i = 0; i < raidCells.size(); ++i) {
        raidCells[i]->Select(static_cast<int>(i) == cell);
    }
    GameData& data = Data();
    if (figureHolder != nullptr) {
        figureHolder->removeAllChildren();
        // The old figure has just been removed with the holder's children, so the pointer is reset
        // in case no new one takes its place.
        figure = nullptr;
        // Integer division lets neighbouring cells share a figure: with 5 cells to a figure, cells
        // 0 to 4 would use skin 0 and cell 5 skin 1.
        const int skin = cell / kRaidCellsPerFigure;
        // A figure with no skin record shows none rather than a bare armature.
        if (data.getHelpMonsterData(skin) != nullptr) {
            figure = HelpMonsterIcon::create(skin);
            figureHolder->addChild(figure);
        }
    }
    const Share::Achievement* a = raidCells[static_cast<size_t>(cell)]->achievement;
    if (a == nullptr) {
        return;
    }
    UIHelper::SetText(raidName, a->name);
    UIHelper::SetText(needMedal, a->complete_data.getString());
    UIHelper::SetText(raidCellBuff, Percent(a->reward_data));
    const bool held = data.getRAchievementWBData(a->index) != nullptr;
    Show(raidDone, held);
    Show(raidNotDone, !held);
}

void BattleUILayer::MenuQuest::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                              ButtonType button, int arg) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    switch (button) {
        case Close:
            // Control still reaches the shared sound at the end, which uses no member of the page.
            CloseMenu();
            break;
        case SelectAchieveCell:
            SelectAchieve(arg);
            break;
        case SelectRaidCell:
            SelectAchieveWB(arg);
            break;
        case Help:
            if (owner != nullptr) {
                owner->CreatePopupHelp(kHelpQuest);
            }
            break;
        case PlatformAchievements:
            Doc().OpenGoogleAchieve();
            return;  // no sound
        case Shop:
            if (auto* menu = dynamic_cast<MainMenu*>(parent)) {
                // The sound comes first here because the page must not be relied on after
                // PopupOpen; hence also the return. With no main menu as parent, the case falls
                // through to the shared sound and nothing opens.
                Doc().PlayEffect(kSoundButton);
                menu->PopupOpen(MainMenu::Shop, true);  // this page goes here
                return;
            }
            break;
    }
    Doc().PlayEffect(kSoundButton);
}

// ---- MenuQuestDailyList ----

eng::Widget* BattleUILayer::MenuQuest::MenuQuestDailyList::getWidget() {
    return UIRoot::getWidget(Helper().getUIFileName("Menu_Quest_List_Daily"));
}

// Keeps a pointer to the live record, which Update reads again each time. A null record leaves the
// layout's texts in place and makes Update do nothing.
void BattleUILayer::MenuQuest::MenuQuestDailyList::Init(UILayer* uiLayer, UIRoot* page,
                                                        eng::Widget* row,
                                                        Resource::Daily_Quest* record) {
    UIListRoot::Init(uiLayer, page, row);
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    quest = record;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    auto* name = Find<eng::BitmapText>(widget, "Txt_QuestName");
    auto* content = Find<eng::BitmapText>(widget, "Txt_QuestContent");
    auto* gems = Find<eng::BitmapText>(widget, "Txt_RewardGem");
    auto* bonus = Find<eng::BitmapText>(widget, "Txt_Reward");
    eng::Widget* picture = Find(widget, "Img_Pos");
    alarm = Find(widget, "Img_Alarm");
    goal = Find<eng::BitmapText>(widget, "Txt_Goal_Value");
    done = Find(widget, "Done");
    ing = Find(widget, "Ing");
    // Searched for inside "Ing", so the button disappears together with it once the quest is
    // rewarded.
    reward = Find<eng::Button>(ing, "Btn_Done");
    h.SetChildText(reward, "Txt_Done", UiText("RewardGet"));
    if (const Share::Daily_Quest* design = quest != nullptr ? quest->share : nullptr) {
        UIHelper::SetText(name, design->name);
        UIHelper::SetText(content, FormatChecked("DailyQuestExp" + Int(design->type),
                                                 DialogText("DailyQuestExp", design->type),
                                                 {design->complete_data}));
        UIHelper::SetText(gems, "X " + Int(design->reward));
        UIHelper::SetText(bonus, FormatChecked("DailyQuestReward", UiText("DailyQuestReward"),
                                               {Data().levelData.daily_bonus_num}));
        h.SetImage(picture, design->image);
    }
    Enable(done, false);
    if (reward != nullptr) {
        reward->addTouchEventListener(
            [this](eng::Widget* sender, eng::TouchEventType e) { ButtonCallback(sender, e, 0); });
    }
    // These describe how the fresh row looks, so that Update corrects what is wrong: the button
    // bright, the alarm mark showing, "Done" hidden. An unfinished quest with no reward waiting
    // thus has its button dimmed and its mark hidden by the first Update; -1 forces the progress
    // text.
    lastData = -1;
    lastRewarded = false;
    lastComplete = true;
    lastWaiting = true;
}

void BattleUILayer::MenuQuest::MenuQuestDailyList::Update() {
    UIListRoot::Update();
    if (widget == nullptr || quest == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    const int target = quest->share != nullptr ? quest->share->complete_data : 0;
    if (h.UpdateIfChanged(lastData, quest->data)) {
        // The progress is capped at the target, so 12 of 10 reads "10/10". A quest with no design
        // has a target of 0.
        UIHelper::SetText(goal, Int(std::min(lastData, target)) + "/" + Int(target));
    }
    // The comparison stands before the null check so that the remembered state stays current even
    // when the layout has no button.
    if (h.UpdateIfChanged(lastComplete, quest->isComplete) && reward != nullptr) {
        reward->setBright(lastComplete);
    }
    // "Done" and "Ing" exclude each other: exactly one of them is enabled after a change.
    if (h.UpdateIfChanged(lastRewarded, quest->is_reward)) {
        Enable(done, lastRewarded);
        Enable(ing, !lastRewarded);
    }
    if (h.UpdateIfChanged(lastWaiting, quest->isRewardWaiting)) {
        Show(alarm, lastWaiting);
    }
}

// Enabling hides "Done" and forgets that it was shown. The two go together: if the remembered
// state stayed true, Update would see no change on a rewarded quest and "Done" would remain
// hidden.
void BattleUILayer::MenuQuest::MenuQuestDailyList::setEnabled(bool enabled) {
    UIListRoot::setEnabled(enabled);
    if (enabled) {
        lastRewarded = false;
        Enable(done, false);
    }
}

// The tap only opens the popup; the reward request is sent when that popup is accepted.
void BattleUILayer::MenuQuest::MenuQuestDailyList::ButtonCallback(eng::Widget* sender,
                                                                  eng::TouchEventType event, int) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    if (owner != nullptr) {
        owner->CreatePopupQuestReward(quest);
    }
    Doc().PlayEffect(kSoundButton);
}

// ---- achievement and raid cells ----

void BattleUILayer::MenuQuest::MenuQuestAchieveList::Init(UILayer* uiLayer, UIRoot* page,
                                                          eng::Widget* cell,
                                                          const Share::Achievement* a) {
    // The cell is part of a row's layout, not a layout of its own, so the plain root is set up and
    // the ready widget is handed over.
    UIRoot::Init(uiLayer, page);
    TakeWidget(cell);
    achievement = a;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    if (a != nullptr) {
        h.SetImage(Find(widget, "Img_Pos"), a->Image);
    }
    glow = Find(widget, "Glow");
    alarm = Find(widget, "Img_Alarm");
    complete = Find(widget, "Complete");
    h.SetChildText(complete, "Txt_Complete", UiText("Done"));
    Show(alarm, false);
    Show(complete, false);
    Show(glow, false);
}

// The player's record of this achievement, or null while it has not been achieved. It is looked up
// on each call and not kept, so a record that appears while the page is open is noticed.
Resource::Achevement* BattleUILayer::MenuQuest::MenuQuestAchieveList::Held() const {
    return achievement != nullptr ? Data().getRAchievementData(achievement->index) : nullptr;
}

// The same rule, but the record comes from the raid achievements, which are kept apart from the
// others.
Resource::Achevement* BattleUILayer::MenuQuest::MenuQuestWorldbossList::Held() const {
    return achievement != nullptr ? Data().getRAchievementWBData(achievement->index) : nullptr;
}

void BattleUILayer::MenuQuest::MenuQuestAchieveList::Update() {
    UIRoot::Update();
    Resource::Achevement* held = Held();
    // UpdateIfChanged has to stand first: behind a true `heldRefresh` it would be skipped and
    // `lastHeld` would go stale. `heldRefresh` forces one redraw when the state itself has not
    // changed.
    if (Helper().UpdateIfChanged(lastHeld, held != nullptr) || heldRefresh) {
        heldRefresh = false;
        Show(complete, lastHeld);
    }
    if (held != nullptr) {
        Show(alarm, held->isNew);
    }
}

// Sets the glow and, when switched on, treats a new achievement as seen. The selection loops call
// it with false on the other cells, which must not lose their new marks, hence the early return.
void BattleUILayer::MenuQuest::MenuQuestAchieveList::Select(bool on) {
    Show(glow, on);
    if (!on) {
        return;
    }
    Resource::Achevement* held = Held();
    if (held == nullptr || !held->isNew) {
        return;
    }
    // Written to the player's record itself, so the mark stays off when the page is built again
    // from the same data. It must be cleared before the alarm check below, which would otherwise
    // still find this one new.
    held->isNew = false;
    Show(alarm, false);
    // The cell's actual type decides which tab's alarm is checked, as this method serves both
    // grids.
    if (dynamic_cast<MenuQuestWorldbossList*>(this) != nullptr) {
        Data().CheckWorldbossAlarm();
    } else {
        Data().CheckAchievementAlarm();
    }
}

// ---- PopupQuestReward ----

void BattleUILayer::PopupQuestReward::Init(UILayer* uiLayer, Resource::Daily_Quest* quest) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Quest_Reward"));
    // Only the quest's type number is kept, so the popup does not depend on the record once Init
    // is over. A null quest gives type 0, 0 gems and an empty name in the tracking event.
    questType = quest != nullptr ? quest->type : 0;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    const Share::Daily_Quest* design = quest != nullptr ? quest->share : nullptr;
    h.SetImage(Find(body, "Pos_BuffIcon"), "Buff_dailygold.png");
    h.SetChildText(body, "Txt_Reward_Value",
                   FormatChecked("DailyQuestRewardBuff", UiText("DailyQuestRewardBuff"),
                                 {Data().levelData.daily_bonus_num}));
    h.SetChildText(body, "Txt_Reward_Cash_Value",
                   FormatChecked("DailyQuestRewardGem", UiText("DailyQuestRewardGem"),
                                 {design != nullptr ? design->reward : 0}));
    h.SetChildText(body, "Txt_Get", UiText("RewardComplete"));
    confirm = Find<eng::Button>(body, "Btn_Confirm");
    h.SetChildText(confirm, "Txt_Confirm", UiText("Confirm"));
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundReward);
    Doc().PlayEffect(kSoundPopupOpen);
    // Tracked when the popup opens, before the player has accepted anything.
    Doc().EventTracking(kEventDaily, "DAILY", design != nullptr ? design->name : std::string());
    if (confirm != nullptr) {
        const int t = questType;
        confirm->addTouchEventListener([this, t](eng::Widget* sender, eng::TouchEventType e) {
            ButtonCallback(sender, e, Confirm, t);
        });
    }
}

void BattleUILayer::PopupQuestReward::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                     int, int quest) {
    if (UIHelper::IsTap(sender, event)) {
        Accept(quest);
    }
}

// The one way to take the reward, used by the button and by PressConfirm. The closing check makes
// a second tap during the fade harmless: the request goes out once per popup.
void BattleUILayer::PopupQuestReward::Accept(int quest) {
    if (state == State::Closing) {
        return;
    }
    // A local copy, because Clear sets `owner` to null; the second call still has a valid pointer
    // should the first one lead to Clear.
    BattleUILayer* battle = owner;
    if (battle != nullptr) {
        battle->RewardDailyQuest(quest);
        battle->SetPopupChecker(PopupCheckerSlot::QuestReward, false);
    }
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
}

// Accepts without a touch event, sending the same quest type that the button's listener captured.
void BattleUILayer::PopupQuestReward::PressConfirm() {
    Accept(questType);
}

void BattleUILayer::PopupQuestReward::Clear() {
    if (owner != nullptr) {
        BattleUILayer* battle = owner;
        // Dropped before ForgetPart is called, so a Clear that comes back through that call, or a
        // later one, does not report this popup twice.
        owner = nullptr;
        battle->ForgetPart(this);
    }
    BattlePopupRoot::Clear();
}
