/*
 * Runs the sliding main menu of the battle screen, its tabs and the one page open at a time. A
 * tapped tab goes through GroupCallback to PopupOpen, which shows a loading overlay and after a
 * short delay lets PopupInit close the old page, build the new one and request its data. openType
 * and openPage hold the current choice, while pages_ keeps a reference to each page until its
 * widget is gone. Update refreshes the open page and the alarm dots, and a chain of delayed
 * actions shows hint balloons.
 */
#include "battle_ui/main_menu.h"

#include "app/document.h"
#include "battle_ui/hero_menu.h"
#include "battle_ui/menu_mine.h"
#include "battle_ui/menu_post.h"
#include "battle_ui/menu_quest.h"
#include "battle_ui/menu_setting.h"
#include "battle_ui/menu_shop.h"
#include "battle_ui/menu_weapon.h"
#include "battle_ui/menu_world.h"
#include "battle_ui/screen_access.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "ui/common_popups.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

// The tabs: page type, check box, label and its UI text.
struct Tab {
    int type;
    // Both box and label are widget names; the label is looked up inside its box, not in the slide
    // panel. The text below is the key given to getDataUiString.
    const char* box;
    const char* label;
    const char* text;
};
constexpr Tab kTabs[] = {
    {BattleUILayer::MainMenu::WorldMap, "CheckBox_Worldmap", "Txt_Worldmap", "Adventure"},
    {BattleUILayer::MainMenu::Mine, "CheckBox_Mine", "Txt_Mine", "Mine"},
    {BattleUILayer::MainMenu::Hero, "CheckBox_Hero", "Txt_Hero", "Hero"},
    {BattleUILayer::MainMenu::Equip, "CheckBox_Equip", "Txt_Equip", "Weapon"},
    {BattleUILayer::MainMenu::Quest, "CheckBox_Quest", "Txt_Quest", "Quest"},
    {BattleUILayer::MainMenu::Rank, "CheckBox_Rank", "Txt_Rank", "Ranking"},
    {BattleUILayer::MainMenu::Shop, "CheckBox_Shop", "Txt_Shop", "Shop"},
    {BattleUILayer::MainMenu::Setting, "CheckBox_Setting", "Txt_Setting", "Setting"},
    {BattleUILayer::MainMenu::Message, "CheckBox_Message", "Txt_Message", "Post"},
};

// The balloons and the UI texts of their "Text1".
struct BalloonName {
    const char* widget;
    const char* text;
};
// balloons is filled in this order, so the indexes used in RunBalloonAction (EquipBalloon, Chest,
// QuestBalloon) must match the position of their entry here.
constexpr BalloonName kBalloons[] = {
    {"Doumi_ChulJung", "DoumiChulJung"}, {"Doumi_Mine", "DoumiMine"},
    {"Doumi_Quest", "DoumiQuest"},       {"Doumi_Chest", "DoumiChest"},
    {"Doumi_Equip", "DoumiEquip"},
};

// The tabs with an alarm dot, and the alarm kind each shows.
constexpr int kAlarmTabs[] = {BattleUILayer::MainMenu::Hero,    BattleUILayer::MainMenu::Equip,
                              BattleUILayer::MainMenu::Quest,   BattleUILayer::MainMenu::Shop,
                              BattleUILayer::MainMenu::Message, BattleUILayer::MainMenu::WorldMap};
// Runs parallel to kAlarmTabs: Update reads both with the same index, so an entry added, removed
// or moved in one has to follow in the other, and kTabAlarmCount must not exceed their length.
constexpr int kAlarmKinds[] = {0, 1, 2, 3, 4, 5};
// The quest tab also shows the achievement and raid-achievement marks.
constexpr int kAchievementAlarm = 7;
constexpr int kRaidAchievementAlarm = 8;

// The page of a tab; null for a type that is no tab.
BattleUILayer::MenuRoot* MakePage(int type) {
    // Builds a new page on each call and keeps no hold on it; PopupInit retains the result. None
    // has no case here and so gives null.
    switch (type) {
        case BattleUILayer::MainMenu::Mine:
            return new BattleUILayer::MenuMine();
        case BattleUILayer::MainMenu::Shop:
            return new BattleUILayer::MenuShop();
        case BattleUILayer::MainMenu::Quest:
            return new BattleUILayer::MenuQuest();
        case BattleUILayer::MainMenu::Message:
            return new BattleUILayer::MenuPost();
        case BattleUILayer::MainMenu::Setting:
            return new BattleUILayer::MenuSetting();
        case BattleUILayer::MainMenu::Rank:
            return new BattleUILayer::MenuRanking();
        case BattleUILayer::MainMenu::WorldMap:
            return new BattleUILayer::MenuWorldMap();
        case BattleUILayer::MainMenu::Hero:
            return new BattleUILayer::MenuCharacter();
        case BattleUILayer::MainMenu::Equip:
            return new BattleUILayer::MenuWeapon();
        default:
            return nullptr;
    }
}

}  // namespace

// ---- MenuRoot ----

void BattleUILayer::MenuRoot::Init(bool animated) {
    // The page hangs below the menu's own widget, so it is attached only when both widgets exist.
    // PopupInit passes animated as true only when no tab was open before.
    if (parent != nullptr && parent->widget != nullptr && widget != nullptr) {
        parent->widget->addChild(widget, kZPage);
        widget->setPosition(kPageX, kPageY);
    }
    if (animated) {
        OpenAction(OpenActionType::Bounce);
    }
}

void BattleUILayer::MenuRoot::CloseMenu() {
    // Slides the whole menu shut, which closes this page too through CloseOpenPage. With a parent
    // of another type nothing happens.
    if (auto* menu = dynamic_cast<MainMenu*>(parent)) {
        menu->MenuSlide(false);
    }
}

// ---- MainMenu ----

BattleUILayer* BattleUILayer::MainMenu::battleLayer() const {
    // Null when the layer is of another type, so callers test the result before use.
    return dynamic_cast<BattleUILayer*>(layer);
}

// Order matters here: the check boxes join tabGroup before its Init, and the alarm dots are looked
// up through getTab, which needs tabs_ to be filled.
void BattleUILayer::MainMenu::Init(UILayer* layer) {
    UIRoot::Init(layer, nullptr, Helper().getUIFileName("Main_Menu", true));
    if (widget == nullptr) {
        return;
    }
    if (layer != nullptr) {
        layer->addChild(this, BattleUILayer::kZMenu);
    }
    slidePanel = Helper().FindChild<eng::Widget>(widget, "Panel_Slide");
    touchable = Helper().FindChild<eng::Widget>(widget, "Touchable");
    slideAlarm = Helper().FindChild<eng::Widget>(slidePanel, "Img_Alarm");
    slideButton = Helper().FindChild<eng::CheckBox>(slidePanel, "CheckBox_Slide_Menu");
    for (const Tab& tab : kTabs) {
        auto* box = Helper().FindChild<eng::CheckBox>(slidePanel, tab.box);
        // Stored even when null, so that index i in tabs_ still means kTabs[i]. getTab depends on
        // this; skipping a box that was not found would shift the tabs after it.
        tabs_.push_back(box);
        if (box == nullptr) {
            continue;
        }
        Helper().SetChildText(box, tab.label, Doc().getDataUiString(tab.text));
        tabGroup.AddCheckBox(tab.type, box);
    }
    for (int i = 0; i < kTabAlarmCount; ++i) {
        if (eng::CheckBox* box = getTab(kAlarmTabs[i])) {
            tabAlarms[i] = Helper().FindChild<eng::Widget>(box, "Img_Alarm");
        }
    }
    for (int i = 0; i < kBalloonCount; ++i) {
        balloons[i] = Helper().FindChild<eng::Widget>(slidePanel, kBalloons[i].widget);
        if (balloons[i] != nullptr) {
            Helper().SetChildText(balloons[i], "Text1", Doc().getDataUiString(kBalloons[i].text));
            balloons[i]->setVisible(false);
        }
    }
    if (touchable != nullptr) {
        touchable->setEnabled(false);
    }
    tabGroup.Init([this](int type) { GroupCallback(type); });
    // Starts with no tab marked, in step with an openType of None.
    tabGroup.Check(None);
    if (slideButton != nullptr) {
        slideButton->addEventListener([this](eng::Widget* sender, eng::CheckBoxEventType event) {
            CheckBoxCallback(sender, event, kSlideButton);
        });
    }
}

eng::CheckBox* BattleUILayer::MainMenu::getTab(int type) const {
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (kTabs[i].type == type) {
            return tabs_[i];
        }
    }
    return nullptr;
}

void BattleUILayer::MainMenu::OnEnter() {
    ScheduleBalloon(0);
}

// Each round waits a random time and then calls RunBalloonAction, which schedules round n + 1, so
// the chain keeps itself going. It runs as an action on widget and does not start without one.
void BattleUILayer::MainMenu::ScheduleBalloon(int n) {
    if (widget == nullptr) {
        return;
    }
    const float delay = static_cast<float>(Doc().Random(kBalloonMinSeconds, kBalloonMaxSeconds));
    widget->runAction(
        eng::Sequence::create({eng::Delay::create(delay),
                               eng::CallFunction::create([this, n] { RunBalloonAction(n); })}));
}

void BattleUILayer::MainMenu::RunBalloonAction(int n) {
    GameData& data = *GameData::getInstance();
    const Resource::Account* account = data.resourceData.account.get();
    // A missing account counts as stage 0. The stage range includes both ends, and outside it no
    // balloon is shown, but the next round is still scheduled.
    const int stage = account != nullptr ? account->stage_lv : 0;
    if (stage >= kBalloonFirstStage && stage <= kBalloonLastStage) {
        eng::Widget* balloon = nullptr;
        // Every third round goes to the equip balloon if IsNotEquipWeapon holds; otherwise odd
        // rounds show Chest and even ones QuestBalloon. From n = 0 with the check true that gives
        // equip, chest, quest, equip, quest, chest; with it false, quest and chest simply
        // alternate.
        if (n % 3 == 0 && data.IsNotEquipWeapon()) {
            balloon = balloons[EquipBalloon];
        } else {
            balloon = balloons[n % 2 == 1 ? Chest : QuestBalloon];
        }
        Helper().RunBalloonAction(balloon);
    }
    ScheduleBalloon(n + 1);
}

void BattleUILayer::MainMenu::Update() {
    UIRoot::Update();
    if (openPage != nullptr) {
        openPage->Update();
    }
    GameData& data = *GameData::getInstance();
    bool any = false;
    for (int i = 0; i < kTabAlarmCount; ++i) {
        bool on = data.getUIAlarm(kAlarmKinds[i]);
        if (kAlarmTabs[i] == Quest) {
            // One dot stands for three alarms on the quest tab, so it goes out only when all of
            // them are off.
            on = on || data.getUIAlarm(kAchievementAlarm) || data.getUIAlarm(kRaidAchievementAlarm);
        }
        any = any || on;
        // Visibility is set only when the state differs from the cached one, though the alarms are
        // read on each pass.
        if (Helper().UpdateIfChanged(alarmCache[i], on) && tabAlarms[i] != nullptr) {
            tabAlarms[i]->setVisible(on);
        }
    }
    // The cache has one slot past the tabs, at index kTabAlarmCount, for the dot on the slide
    // panel. That dot is on while at least one tab has an alarm.
    if (Helper().UpdateIfChanged(alarmCache[kTabAlarmCount], any) && slideAlarm != nullptr) {
        slideAlarm->setVisible(any);
    }
}

void BattleUILayer::MainMenu::setEnabled(bool on) {
    UIRoot::setEnabled(on);
    if (on && touchable != nullptr) {
        // Done after the base call, so Touchable ends up off. MenuSlide and OpenImmediately turn
        // it on when they open the menu.
        touchable->setEnabled(false);
    }
}

void BattleUILayer::MainMenu::Clear() {
    openPage = nullptr;
    std::vector<MenuRoot*> pages;
    // The list is swapped out before the loop, so a change to pages_ made while a page clears
    // itself cannot disturb the iteration.
    pages.swap(pages_);
    for (MenuRoot* page : pages) {
        // A page without a widget has already been closed and needs no second Clear, but the
        // reference PopupInit took with retain is still given back.
        if (page->widget != nullptr) {
            page->Clear();
        }
        page->release();
    }
    if (switchOverlay != nullptr) {
        Loading* overlay = switchOverlay;
        switchOverlay = nullptr;
        overlay->Clear();
    }
    UIRoot::Clear();
}

void BattleUILayer::MainMenu::CheckBoxCallback(eng::Widget* sender, eng::CheckBoxEventType event,
                                               int type) {
    // A dimmed check box is ignored, and so is any type other than the slide button; the tabs
    // report through tabGroup instead.
    if (sender == nullptr || !sender->isBright() || type != kSlideButton) {
        return;
    }
    MenuSlide(event == eng::CheckBoxEventType::kSelected);
}

void BattleUILayer::MainMenu::GroupCallback(int type) {
    // The sound and the tracking event follow even when PopupOpen returns at once because the tab
    // is already open.
    PopupOpen(type, true);
    Doc().PlayEffect(BattleUILayer::kSoundTab);
    if (type <= 9) {
        const Share::Stage* stage = GameData::getInstance()->getCurrentStage();
        Doc().EventTracking(11, "MENU_" + std::to_string(type),
                            std::to_string(stage != nullptr ? stage->lv : 0));
    }
}

// openPage is cleared before Close, so code that runs during the closing no longer sees this page
// as open. The page stays in pages_ until a later PopupInit or Clear releases it.
void BattleUILayer::MainMenu::CloseOpenPage(UIPopupRoot::CloseActionType kind) {
    if (openPage != nullptr) {
        MenuRoot* page = openPage;
        openPage = nullptr;
        page->Close(kind);
    }
}

void BattleUILayer::MainMenu::MenuSlide(bool open) {
    if (slidOpen == open) {
        return;
    }
    // Stored before anything else is touched, so a nested call with the same value returns at the
    // check above.
    slidOpen = open;
    if (slidePanel != nullptr) {
        // Stops a slide still under way, which would otherwise go on moving the panel alongside
        // the new one.
        slidePanel->stopAllActions();
    }
    if (touchable != nullptr) {
        touchable->setEnabled(open);
    }
    if (slideButton != nullptr) {
        slideButton->setSelected(open);
    }
    if (BattleUILayer* battle = battleLayer()) {
        battle->SwitchMainUI(!open);
    }
    if (open) {
        if (slidePanel != nullptr) {
            slidePanel->runAction(
                eng::MoveTo::create(kSlideSeconds, eng::Vec2(kOpenX, slidePanel->getPosition().y)));
        }
        Doc().PlayEffect(kSoundOpen);
        return;
    }
    CloseOpenPage(UIPopupRoot::CloseActionType::Fade);
    if (slidePanel != nullptr) {
        slidePanel->runAction(
            eng::MoveTo::create(kSlideSeconds, eng::Vec2(kClosedX, slidePanel->getPosition().y)));
    }
    // Back to None, so that tapping the same tab after the next opening is not dropped by
    // PopupOpen, and that page comes in with the bounce again.
    openType = None;
    tabGroup.Check(None);
    Doc().PlayEffect(kSoundClose);
}

// Reaches the same open or closed state as MenuSlide, but sets the position directly, plays no
// sound and does not call SwitchMainUI. The page is closed with Scale instead of Fade.
void BattleUILayer::MainMenu::OpenImmediately(bool open) {
    if (slidOpen == open) {
        return;
    }
    slidOpen = open;
    if (slidePanel != nullptr) {
        slidePanel->stopAllActions();
        slidePanel->setPosition(open ? kOpenX : kClosedX, slidePanel->getPosition().y);
    }
    if (touchable != nullptr) {
        touchable->setEnabled(open);
    }
    if (slideButton != nullptr) {
        slideButton->setSelected(open);
    }
    if (!open) {
        CloseOpenPage(UIPopupRoot::CloseActionType::Scale);
        openType = None;
        tabGroup.Check(None);
    }
}

// Does nothing for the tab already open, so its page is not rebuilt. Without animation the page is
// made at once; with it, the overlay goes up first and PopupInit follows after kSwitchSeconds.
void BattleUILayer::MainMenu::PopupOpen(int type, bool animated) {
    if (type == openType) {
        return;
    }
    if (!animated) {
        PopupInit(type);
        return;
    }
    // An overlay left from a tap still waiting is reused, so quick taps on several tabs do not
    // stack them. PopupInit takes it down.
    if (switchOverlay == nullptr && widget != nullptr) {
        switchOverlay = new Loading();
        switchOverlay->Init(layer, Loading::Spinner);
        addChild(switchOverlay, kZSwitchOverlay);
        switchOverlay->setEnabled(true);
    }
    if (widget != nullptr) {
        widget->runAction(
            eng::Sequence::create({eng::Delay::create(kSwitchSeconds),
                                   eng::CallFunction::create([this, type] { PopupInit(type); })}));
    }
}

void BattleUILayer::MainMenu::PopupInit(int type) {
    CloseOpenPage(UIPopupRoot::CloseActionType::None);
    // Has to be read before openType is set below. Going from None to Mine gives true and a
    // bounce; going from Mine to Shop gives false, since CloseOpenPage leaves openType alone.
    const bool first = openType == None;
    BattleUILayer* battle = battleLayer();
    if (MenuRoot* page = MakePage(type)) {
        // Marks the tab here as well, for calls that did not come from a tap on it.
        tabGroup.Check(type);
        // Lets go of closed pages, known by their null widget. The new page is added only after
        // this loop, as its own widget may still be null before Init.
        for (auto it = pages_.begin(); it != pages_.end();) {
            if ((*it)->widget == nullptr) {
                (*it)->release();
                it = pages_.erase(it);
            } else {
                ++it;
            }
        }
        // The extra reference keeps the object valid after its widget has closed, so that the loop
        // above and Clear can still look at it.
        page->retain();
        pages_.push_back(page);
        openPage = page;
        page->Init(layer, this, first);
        if (battle != nullptr) {
            switch (type) {
                case WorldMap:
                    battle->GetWorldData();
                    battle->GetTopRanker();
                    battle->GetMyRanking();
                    battle->GetTopRankerMedal();
                    battle->GetMyMedalRanking();
                    battle->GetTopRankerYester();
                    break;
                case Mine:
                    battle->GetMine([this, page] {
                        if (auto* mine = dynamic_cast<MenuMine*>(page); openPage == page && mine) {
                            mine->DataCallback();
                        }
                    });
                    break;
                case Shop:
                    battle->GetShopData();
                    break;
                case Message:
                    battle->GetPost([this, page] {
                        if (auto* post = dynamic_cast<MenuPost*>(page); openPage == page && post) {
                            post->PostCallback();
                        }
                    });
                    break;
                default:
                    break;
            }
        }
        openType = type;
    }
    if (switchOverlay != nullptr) {
        // The member is emptied first, so the next PopupOpen makes a new overlay. This part also
        // runs when no page was made, so the overlay does not stay up.
        Loading* overlay = switchOverlay;
        switchOverlay = nullptr;
        overlay->Clear();
    }
}
