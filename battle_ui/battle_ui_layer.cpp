/*
 * Builds the battle screen's interface and keeps track of what is open on it. init creates the HUD
 * parts, the tutorial and the input blocker; update then refreshes the tutorials, the HUD, the
 * registry popups and the alarms in that order. Popups live either in a registry map, refreshed by
 * key, or in single fields paired with a flag. AddPart holds a reference to each part until it has
 * been cleared, so the fields stay valid in between. ClosePopupAll reads the same flags, fields
 * and registry to decide what one press of the back key closes.
 */
#include "battle_ui/battle_ui_layer.h"

#include <algorithm>
#include <utility>

#include "app/document.h"
#include "app/network.h"
#include "app/server_action.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/artifact_popups.h"
#include "battle_ui/goblin_fairy_events.h"
#include "battle_ui/hero_menu.h"
#include "battle_ui/hero_panels.h"
#include "battle_ui/hero_popups.h"
#include "battle_ui/hud_money_touch.h"
#include "battle_ui/hud_monster_skill.h"
#include "battle_ui/hud_stage.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_mine.h"
#include "battle_ui/menu_post.h"
#include "battle_ui/menu_quest.h"
#include "battle_ui/menu_setting.h"
#include "battle_ui/menu_shop.h"
#include "battle_ui/menu_world.h"
#include "battle_ui/raid_lobby.h"
#include "battle_ui/raid_party.h"
#include "battle_ui/raid_popups.h"
#include "battle_ui/rebirth_popups.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/tutorial.h"
#include "battle_ui/upgrade_popups.h"
#include "battle_ui/weapon_popups.h"
#include "battle_ui/world_popups.h"
#include "battle_ui/world_tutorial.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "play/battle_monster.h"
#include "play/battle_scene.h"
#include "ui/common_popups.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

// Without an account the progress counts as 0, so SwitchUIMin then leaves the hero bar alone.
int TutorialProgress() {
    const Resource::Account* account = Account();
    return account != nullptr ? account->tutorial_progress : 0;
}

// The registry keys CreatePopup(PopupType) makes, their popup and flag.
struct RegistryEntry {
    int key;
    const char* name;
    int flag;
};
// CreatePopup looks the type up here and then picks the class in a switch whose default builds the
// skill popup. A new row therefore needs its own case there as well.
constexpr RegistryEntry kMenuPopups[] = {
    {PopupType::Money, "PopupMoney", PopupCheckerSlot::Money},
    {PopupType::MoneyFill, "PopupMoneyFill", PopupCheckerSlot::MoneyFill},
    {PopupType::Touch, "PopupTouch", PopupCheckerSlot::Touch},
    {PopupType::Skill, "PopupSkill", PopupCheckerSlot::Skill},
};

}  // namespace

// ---- BattlePopupRoot and PopupCharacter ----

void BattleUILayer::BattlePopupRoot::Clear() {
    // The popup leaves the registry before its widget is torn down, so update cannot reach it half
    // cleared. If the back key has already removed the entry, ClosePopup finds nothing and the
    // sound is not played twice.
    if (auto* battle = dynamic_cast<BattleUILayer*>(layer)) {
        battle->ClosePopup(this);
    }
    UIPopupRoot::Clear();
}

// ---- building ----

namespace {
// The factory is a local static, created on first use, so SetFactory works even when it is called
// while other globals are still being built.
BattleUILayer::Factory& LayerFactory() {
    static BattleUILayer::Factory factory;
    return factory;
}
}  // namespace

BattleUILayer* BattleUILayer::create() {
    // An empty factory counts as false, so the plain layer is built unless SetFactory installed a
    // replacement.
    if (LayerFactory()) {
        return LayerFactory()();
    }
    return eng::CreateNode<BattleUILayer>();
}

void BattleUILayer::SetFactory(Factory factory) {
    LayerFactory() = std::move(factory);
}

// Finds the layer by searching the battle scene's children for its type. Callers must expect null:
// before the document exists, outside the battle, or when the scene holds no such layer.
BattleUILayer* BattleUILayer::getRunning() {
    if (Document::doc == nullptr) {
        return nullptr;
    }
    eng::Scene* scene = Document::doc->getSceneOfKind(SceneType::Battle);
    if (scene == nullptr) {
        return nullptr;
    }
    for (eng::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<BattleUILayer*>(child)) {
            return layer;
        }
    }
    return nullptr;
}

BattleUILayer::~BattleUILayer() {
    // Each HUD part in the order of building, then the overlays and the
    // tutorials; the registry and the pending callback are only dropped.
    UIRoot* owned[] = {mainMenu,  mainMoney,   mainTouch,    mainStage, mainMonster,  mainCharacter,
                       mainSkill, waitOverlay, inputBlocker, tutorial,  tutorialWorld};
    // A null widget means the part has been cleared before, so it is skipped. The objects
    // themselves are still alive here because parts_ holds a reference to them.
    for (UIRoot* part : owned) {
        if (part != nullptr && part->widget != nullptr) {
            part->Clear();
        }
    }
    // A continuation still waiting for the server is discarded and not run, since it would act on
    // a layer that is being destroyed.
    pendingCallback = nullptr;
    // Emptied before the popups are cleared below. Their Clear calls ClosePopup, which now finds
    // no entry and so neither alters the map nor plays the closing sound.
    popups.clear();
    delete alarmCheck;
    alarmCheck = nullptr;
    // What is still open on the layer (a dialog, a banner, a registry or
    // single popup, the special offer) has no other owner: cleared once.
    std::vector<UIRoot*> parts;
    // The list is moved into a local one first, so that nothing a part's teardown does to parts_
    // can disturb the loops.
    parts.swap(parts_);
    for (UIRoot* part : parts) {
        if (part->widget == nullptr) {
            continue;
        }
        if (dynamic_cast<EventGet*>(part) != nullptr ||
            dynamic_cast<::EventGetStatue*>(part) != nullptr) {
            // Their teardown looks the battle layer up through the scene,
            // which is going too: let go of the creator's reference instead.
            part->release();
        } else {
            part->Clear();
        }
    }
    // The layer's own references go in a second pass, after every Clear. Until then each pointer
    // in the list can be read, even if clearing one part also clears another. The two event
    // effects thus get two releases: the creator's above and the layer's here.
    for (UIRoot* part : parts) {
        part->release();
    }
    commonPopup = nullptr;
    exitPopup = nullptr;
}

bool BattleUILayer::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    // The guide layout is loaded before the HUD parts are made, because most of them take their
    // places from its guides.
    UILayer::Init(Helper().getUIFileName("New_Main_Guide", true), kZRoot);

    mainMenu = new MainMenu();
    mainMoney = new MainMoney();
    mainTouch = new MainTouch();
    mainStage = new MainStage();
    mainMonster = new MainMonster();
    mainCharacter = new MainCharacter();
    mainSkill = new MainSkill();
    UIRoot* hud[] = {mainMenu,    mainMoney,     mainTouch, mainStage,
                     mainMonster, mainCharacter, mainSkill};
    for (UIRoot* part : hud) {
        // The menu hangs itself at z 3, the other parts take their guides'
        // places.
        part->Init(this);
        // The parts hang themselves on the layer in Init, so AddPart is not used. They are
        // retained and listed by hand to give them the same lifetime as other parts.
        part->retain();
        parts_.push_back(part);
    }

    // The flags must be cleared before the tutorial notice below, since creating that dialog sets
    // the Common flag.
    std::fill(std::begin(popupChecker_), std::end(popupChecker_), false);

    if (!Data().isTotorialEnd()) {
        tutorial = new TutorialRoot();
        tutorial->Init(this);
        AddPart(tutorial, kZTutorial);
        // The notice is an ordinary dialog, created only while the tutorial is unfinished, and is
        // then lifted from the usual dialog height to the raised one.
        if (UIPopupCommon* notice = CreatePopup(UIPopupCommon::OkOnly, DialogText("PreTutoMessage"),
                                                nullptr, nullptr)) {
            notice->widget->setLocalZOrder(kZRaisedDialog);
        }
    }

    // Created once and kept for the layer's whole life. SetTouchEnabled shows and hides it, so
    // blocking input builds nothing new.
    inputBlocker = new Loading();
    inputBlocker->Init(this, Loading::NoSpinner);
    AddPart(inputBlocker, kZOverlay);

    // Not a widget part: it is not in parts_, so the destructor deletes it directly.
    alarmCheck = new AlarmCheck();
    alarmCheck->Init(this);

    if (Doc().IsPopupPurchaseShow()) {
        // Held by no field: it goes with its widget.
        auto* offer = new PopupEventPurchase();
        offer->Init(this);
        AddPart(offer, kZSpecialOffer);
    }
    return true;
}

void BattleUILayer::onEnter() {
    UILayer::onEnter();
    // The scene is looked up on entering and not in init. Code that can run earlier has to cope
    // with a null scene.
    scene = Doc().getBattleScene();
}

void BattleUILayer::update(float) {
    // The tutorials come first and are read from their fields each time, because an update may end
    // one of them and empty the field.
    if (tutorial != nullptr) {
        tutorial->Update();
    }
    if (tutorialWorld != nullptr) {
        tutorialWorld->Update();
    }
    UIRoot* hud[] = {mainMenu,    mainMoney,     mainTouch, mainStage,
                     mainMonster, mainCharacter, mainSkill};
    for (UIRoot* part : hud) {
        if (part != nullptr) {
            part->Update();
        }
    }
    // By key, looked up afresh each step: an update may close or open a
    // registry popup.
    int key = -1;
    // upper_bound finds the next key after the last one handled, so no iterator is kept across an
    // Update. With keys 12 and 13 open, the step after 12 finds 13, or the end if 12 has just
    // closed it. A popup opened under a lower key waits for the next frame.
    for (auto it = popups.upper_bound(key); it != popups.end(); it = popups.upper_bound(key)) {
        key = it->first;
        if (it->second != nullptr) {
            it->second->Update();
        }
    }
    if (alarmCheck != nullptr) {
        alarmCheck->Update();
    }
}

// Hangs a part on the layer and takes a reference to it. Each call also sweeps out parts whose
// widget has gone, so a closed popup's object stays in memory until the next part is added.
void BattleUILayer::AddPart(UIRoot* part, int z) {
    if (part == nullptr) {
        return;
    }
    // Parts cleared since are let go (their fields dropped first).
    std::vector<UIRoot*> gone;
    // The lambda collects what it removes, because the references are given up only after the list
    // is consistent again.
    parts_.erase(std::remove_if(parts_.begin(), parts_.end(),
                                [&gone](UIRoot* held) {
                                    if (held->widget == nullptr) {
                                        gone.push_back(held);
                                        return true;
                                    }
                                    return false;
                                }),
                 parts_.end());
    // The fields are emptied before the release, which may destroy the object. In the other order
    // a field could be left pointing at freed memory.
    for (UIRoot* held : gone) {
        ForgetPart(held);
        held->release();
    }
    // A banner hangs itself on the layer; it is only held.
    if (part->widget == nullptr || part->widget->getParent() == nullptr) {
        UILayer::addChild(part, z);
    }
    // A part added twice is listed and retained once, matching the single release it gets later.
    if (std::find(parts_.begin(), parts_.end(), part) == parts_.end()) {
        part->retain();
        parts_.push_back(part);
    }
}

// Compares by pointer, so a field that already names a newer popup is left alone. A new
// single-popup field needs a line here, or it would outlive the object that AddPart releases.
void BattleUILayer::ForgetPart(UIRoot* part) {
    if (part == nullptr) {
        return;
    }
    if (popupDaily == part) {
        popupDaily = nullptr;
    }
    if (popupQuestReward == part) {
        popupQuestReward = nullptr;
    }
    if (popupHelp == part) {
        popupHelp = nullptr;
    }
    if (popupWait == part) {
        popupWait = nullptr;
    }
    if (popupSuperRebirth == part) {
        popupSuperRebirth = nullptr;
    }
    if (popupEvolCharacter == part) {
        popupEvolCharacter = nullptr;
    }
    if (popupMinePlace == part) {
        popupMinePlace = nullptr;
    }
    if (popupEvolWeapon == part) {
        popupEvolWeapon = nullptr;
    }
    if (popupWeaponInfo == part) {
        popupWeaponInfo = nullptr;
    }
    if (popupWorldbossMainAlert == part) {
        popupWorldbossMainAlert = nullptr;
    }
    if (popupWorldbossNickName == part) {
        popupWorldbossNickName = nullptr;
    }
    if (popupWorldbossReward == part) {
        popupWorldbossReward = nullptr;
    }
    if (popupWorldbossYesterdayResult == part) {
        popupWorldbossYesterdayResult = nullptr;
    }
    if (eventGet == part) {
        eventGet = nullptr;
    }
    if (eventGetStatue == part) {
        eventGetStatue = nullptr;
    }
    if (commonPopup == part) {
        commonPopup = nullptr;
    }
    if (exitPopup == part) {
        exitPopup = nullptr;
    }
    if (tutorial == part) {
        tutorial = nullptr;
    }
    if (tutorialWorld == part) {
        tutorialWorld = nullptr;
    }
    if (popupAutoTicket == part) {
        popupAutoTicket = nullptr;
    }
}

// ---- popup flags ----

void BattleUILayer::SetPopupChecker(int flag, bool on) {
    // A flag outside the array is ignored here and reads as false in GetPopupChecker, so a wrong
    // number cannot touch other memory.
    if (flag >= 0 && flag < kPopupCheckerCount) {
        popupChecker_[flag] = on;
    }
}

bool BattleUILayer::GetPopupChecker(int flag) const {
    return flag >= 0 && flag < kPopupCheckerCount && popupChecker_[flag];
}

// True as soon as one flag is set. Popups that live in the registry without a flag do not count.
bool BattleUILayer::GetAllPopupChecker() const {
    return std::any_of(std::begin(popupChecker_), std::end(popupChecker_),
                       [](bool on) { return on; });
}

// ---- registry ----

void BattleUILayer::CreatePopup(int popupType) {
    UIPopupRoot* popup = nullptr;
    // A type missing from the table falls out of the loop and opens nothing. The other registry
    // popups have their own methods because they need more than a key.
    for (const RegistryEntry& entry : kMenuPopups) {
        if (entry.key != popupType) {
            continue;
        }
        switch (popupType) {
            case PopupType::Money: {
                auto* money = new PopupMoney();
                money->Init(this);
                popup = money;
                break;
            }
            case PopupType::MoneyFill: {
                auto* fill = new PopupMoneyFill();
                fill->Init(this);
                popup = fill;
                break;
            }
            case PopupType::Touch: {
                auto* touch = new PopupTouch();
                touch->Init(this);
                popup = touch;
                break;
            }
            default: {
                auto* skill = new PopupSkill();
                skill->Init(this);
                popup = skill;
                break;
            }
        }
        // These popups have both a flag and a registry entry. The entry is what gives them their
        // per-frame Update and lets the back key find them.
        SetPopupChecker(entry.flag, true);
        popups[entry.key] = popup;
        AddPart(popup, kZPopup);
        return;
    }
}

// Searches by pointer and not by key, so a popup whose place has been taken by a newer one removes
// nothing and makes no sound. The loop ends right after the erase because the iterator is no
// longer valid.
void BattleUILayer::ClosePopup(UIPopupRoot* popup) {
    for (auto it = popups.begin(); it != popups.end(); ++it) {
        if (it->second == popup) {
            popups.erase(it);
            Doc().PlayEffect(kSoundPopupRemoved);
            return;
        }
    }
}

UIPopupRoot* BattleUILayer::getRegistryPopup(int key) const {
    auto it = popups.find(key);
    return it != popups.end() ? it->second : nullptr;
}

// Walks from the highest key down, so the artifact information at key 13 is found before the
// artifact popup at key 12. When nothing is registered the result is null and key is left as the
// caller set it.
UIPopupRoot* BattleUILayer::TopRegistryPopup(int* key) const {
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        if (it->second != nullptr) {
            *key = it->first;
            return it->second;
        }
    }
    return nullptr;
}

void BattleUILayer::CreatePopupMastery(Resource::Mastery* mastery) {
    // A mastery that cannot be learned yet opens nothing.
    if (mastery == nullptr || !mastery->isLearnAble) {
        return;
    }
    auto* popup = new PopupMastery();
    popup->Init(this, mastery);
    popups[PopupType::Mastery] = popup;
    AddPart(popup, kZPopup);
}

void BattleUILayer::CreatePopupCharacter(Resource::Character* hero,
                                         PopupCharacter::ListType listType, int index,
                                         InnerCharacter::PanelState panelState) {
    auto* popup = new PopupCharacter();
    popup->Init(this, hero, listType, InnerCharacter::OwnedHeroPopup, index, panelState);
    popups[PopupType::Character] = popup;
    AddPart(popup, kZPopup);
    // Refreshed once by hand, so the popup does not have to wait for the layer's next update to
    // show its values.
    popup->Update();
}

// Uses the same registry key as the single-hero popup, so only one of the two can be registered at
// a time.
void BattleUILayer::CreatePopupCharacterRandomList(Resource::Character* hero, const Party& heroes) {
    auto* popup = new PopupCharacter();
    popup->InitRandomList(this, hero, heroes);
    popups[PopupType::Character] = popup;
    AddPart(popup, kZPopup);
}

void BattleUILayer::CreatePopupOwnedEquip(Resource::Weapon* weapon, UIRoot* parent) {
    auto* popup = new PopupNotOwnedEquip();
    popup->Init(this, parent, weapon);
    popups[PopupType::NotOwnedEquip] = popup;
    AddPart(popup, kZPopup);
}

void BattleUILayer::CreatePopupOwnedHero(Resource::Character* hero, UIRoot* parent) {
    if (hero == nullptr || hero->share == nullptr) {
        return;
    }
    auto* popup = new PopupNotOwnedHero();
    popup->Init(this, parent, hero);
    popups[PopupType::NotOwnedHero] = popup;
    AddPart(popup, kZPopup);
}

void BattleUILayer::CreatePopupWakeup(Resource::Character* hero) {
    if (hero == nullptr || hero->share == nullptr) {
        return;
    }
    auto* popup = new PopupWakeup();
    popup->Init(this, hero);
    popups[PopupType::Wakeup] = popup;
    AddPart(popup, kZPopup);
}

// Mail rewards of kind 1 and 3 are a hero and a weapon and play the receiving effect; other kinds
// get the plain reward popup. The effect methods accept a null record and then show nothing.
void BattleUILayer::CreatePopupPostReward(int kind, int id, int count) {
    if (kind == 1) {
        CreateEventGetHero(Data().getRCharacterData(id));
        return;
    }
    if (kind == 3) {
        CreateEventGetWeapon(Data().getRWeaponData(id));
        return;
    }
    auto* popup = new PopupPost();
    popup->Init(this, kind, id, count);
    popups[PopupType::Post] = popup;
    AddPart(popup, kZResultPopup);
}

void BattleUILayer::CreatePopupRebirth() {
    const int needed = Data().levelData.rebirth_click_lv;
    // Reaching the needed level exactly is enough. With 100 needed, level 99 gets the message
    // naming 100 and level 100 opens the popup.
    if (Data().getClickLevel() < needed) {
        CreatePopup(UIPopupCommon::OkOnly,
                    FormatChecked("RebirthCommonPopup", DialogText("RebirthCommonPopup"), {needed}),
                    nullptr, nullptr);
        return;
    }
    auto* popup = new PopupRebirth();
    popup->Init(this);
    popups[PopupType::Rebirth] = popup;
    AddPart(popup, kZPopup);
}

void BattleUILayer::CreatePopupActifact() {
    const Resource::Account* account = Account();
    // Artifacts open after the first rebirth; until then, or without an account, a dialog explains
    // this and no popup is made.
    if (account == nullptr || account->rebirth_num == 0) {
        CreatePopup(UIPopupCommon::OkOnly, DialogText("ActifactCommonPopup"), nullptr, nullptr);
        return;
    }
    auto* popup = new PopupActifact();
    popup->Init(this);
    popups[PopupType::Actifact] = popup;
    AddPart(popup, kZPopup);
}

void BattleUILayer::CreatePopupActifactInfo(Resource::Statue* statue) {
    auto* popup = new PopupActifact::PopupActifactInfo();
    // Entered in the registry before Init, so a lookup by key made during Init already finds this
    // popup.
    popups[PopupType::ActifactInfo] = popup;
    popup->Init(this, statue);
    AddPart(popup, kZResultPopup);
}

// ---- single popups ----

void BattleUILayer::CreatePopupHelp(int helpType) {
    // The pattern for single popups: the field lets the back key press the popup's own button and
    // the flag says that it is open. They are not in the registry, so update does not refresh
    // them.
    auto* popup = new PopupHelp();
    popup->Init(this, static_cast<PopupHelp::HelpType>(helpType));
    popupHelp = popup;
    SetPopupChecker(PopupCheckerSlot::Help, true);
    AddPart(popup, kZPopup);
}

void BattleUILayer::CreatePopupHelpWorldboss() {
    auto* popup = new MenuWorldMap::BossRaidPanel::WorldBossSelectPanel::WorldBossHelpPopup();
    popup->Init(this, PopupHelp::RaidParty);
    // Shares the field and the flag of the normal help popup, so the back key needs no separate
    // branch for it.
    popupHelp = popup;
    SetPopupChecker(PopupCheckerSlot::Help, true);
    AddPart(popup, kZPopup);
}

void BattleUILayer::CreatePopupBackProg(Number kills, Number gold) {
    auto* popup = new PopupWait();
    popup->Init(this, kills, gold);
    popupWait = popup;
    SetPopupChecker(PopupCheckerSlot::BackProgress, true);
    AddPart(popup, kZPopup);
}

void BattleUILayer::CreatePopupSuperRebirthConfirm(Number stones, Callback callback) {
    auto* popup = new PopupSuperRebirth();
    // The callback is moved into the popup, which keeps it until the player decides.
    popup->Init(this, stones, std::move(callback));
    popupSuperRebirth = popup;
    SetPopupChecker(PopupCheckerSlot::SuperRebirth, true);
    AddPart(popup, kZDialog);
}

void BattleUILayer::CreatePopupShopReset(int shopType) {
    auto* popup = new PopupDaily();
    // InitShopReset returns false when no popup should appear, and a dialog about the daily limit
    // is shown instead. The field and flag are set only after this test, so the back key never
    // meets a popup that was not shown.
    if (!popup->InitShopReset(this, shopType)) {
        // Never shown: no field and no flag.
        popup->Clear();
        CreatePopup(UIPopupCommon::OkOnly, DialogText("Popup_Shop_Reset_Daily_Max_Message"),
                    nullptr, nullptr);
        return;
    }
    popupDaily = popup;
    SetPopupChecker(PopupCheckerSlot::Daily, true);
    AddPart(popup, kZPopup);
}

void BattleUILayer::CreatePopupBuyStamina() {
    auto* popup = new PopupDaily();
    popup->InitBuyStamina(this);
    // Stamina purchase and shop reset are the same popup class and share one field, so one branch
    // for the back key cancels either.
    popupDaily = popup;
    SetPopupChecker(PopupCheckerSlot::Daily, true);
    AddPart(popup, kZPopup);
}

void BattleUILayer::CreatePopupMinePlace(int mine, UIRoot* parent) {
    auto* popup = new PopupMinePlace();
    popup->Init(this, parent, mine);
    // The back key works on this popup through its hero selection, so that is where ClosePopupAll
    // sends the press.
    popupMinePlace = popup;
    SetPopupChecker(PopupCheckerSlot::MinePlace, true);
    AddPart(popup, kZResultPopup);
}

void BattleUILayer::CreatePopupQuestReward(Resource::Daily_Quest* quest) {
    auto* popup = new PopupQuestReward();
    popup->Init(this, quest);
    popupQuestReward = popup;
    SetPopupChecker(PopupCheckerSlot::QuestReward, true);
    AddPart(popup, kZPopup);
}

void BattleUILayer::CreatePopupWorldTicketUse(const Share::WorldStage* stage, Number gold,
                                              int rewardFlag) {
    auto* popup = new PopupAutoTicket();
    popup->Init(this, stage, gold, rewardFlag);
    popupAutoTicket = popup;
    SetPopupChecker(PopupCheckerSlot::AutoTicket, true);
    AddPart(popup, kZPopup);
}

void BattleUILayer::CreatePopupEvol(Resource::Character* hero) {
    auto* popup = new PopupEvolCharacter();
    popup->Init(this, hero);
    // Placed at the result height and given its own flag, which ClosePopupAll tests before it
    // looks at whether touch is enabled.
    popupEvolCharacter = popup;
    SetPopupChecker(PopupCheckerSlot::EvolCharacter, true);
    AddPart(popup, kZResultPopup);
}

void BattleUILayer::CreatePopupEvol(Resource::Weapon* weapon) {
    auto* popup = new PopupEvolWeapon();
    popup->Init(this, weapon);
    popupEvolWeapon = popup;
    SetPopupChecker(PopupCheckerSlot::EvolWeapon, true);
    AddPart(popup, kZResultPopup);
}

void BattleUILayer::CreatePopupMainAlert() {
    auto* popup = new PopupWorldbossMainAlert();
    popup->Init(this);
    popupWorldbossMainAlert = popup;
    SetPopupChecker(PopupCheckerSlot::WorldbossMainAlert, true);
    AddPart(popup, kZDialog);
}

void BattleUILayer::CreatePopupNickName() {
    auto* popup = new PopupWorldbossNickName();
    popup->Init(this);
    popupWorldbossNickName = popup;
    SetPopupChecker(PopupCheckerSlot::WorldbossNickName, true);
    AddPart(popup, kZDialog);
}

void BattleUILayer::CreatePopupRankReward() {
    auto* popup = new PopupWorldbossReward();
    popup->Init(this);
    popupWorldbossReward = popup;
    SetPopupChecker(PopupCheckerSlot::WorldbossReward, true);
    AddPart(popup, kZDialog);
}

void BattleUILayer::CreatePopupYesterdayReward() {
    auto* popup = new PopupWorldbossYesterdayResult();
    popup->Init(this);
    popupWorldbossYesterdayResult = popup;
    SetPopupChecker(PopupCheckerSlot::WorldbossYesterdayResult, true);
    AddPart(popup, kZDialog);
}

void BattleUILayer::CreatePopupWeaponInfo(Resource::Weapon* weapon) {
    auto* popup = new PopupWeaponInfo();
    popup->Init(this, weapon);
    popupWeaponInfo = popup;
    SetPopupChecker(PopupCheckerSlot::WeaponInfo, true);
    AddPart(popup, kZDialog);
}

void BattleUILayer::CreateEventGetRandomBox(int kind, int id, int count) {
    auto* effect = new EventGet();
    effect->Init(this, kind, id, count);
    eventGet = effect;
    // The flag lets the back key press the effect's confirm button.
    SetPopupChecker(PopupCheckerSlot::EventGetRandomBox, true);
    AddPart(effect, kZEvent);
}

void BattleUILayer::CreateEventGetHero(Resource::Character* hero) {
    // A missing record shows nothing. CreatePopupPostReward relies on this, as it passes its
    // lookup result on unchecked.
    if (hero == nullptr) {
        return;
    }
    auto* effect = new EventGet();
    effect->Init(this, hero);
    eventGet = effect;
    AddPart(effect, kZEvent);
}

void BattleUILayer::CreateEventGetWeapon(Resource::Weapon* weapon) {
    if (weapon == nullptr) {
        return;
    }
    auto* effect = new EventGet();
    effect->Init(this, weapon);
    eventGet = effect;
    AddPart(effect, kZEvent);
}

void BattleUILayer::CreateEventGetStatue(Resource::Statue* statue) {
    if (statue == nullptr) {
        return;
    }
    auto* effect = new EventGetStatue();
    effect->Init(this, statue);
    eventGetStatue = effect;
    SetPopupChecker(PopupCheckerSlot::EventGetStatue, true);
    AddPart(effect, kZEvent);
}

void BattleUILayer::CreatePopupExchange(int kind, void* record, int count) {
    // Kept by no field or flag: it goes with its widget.
    auto* popup = new PopupExchange();
    popup->Init(this, kind, record, count);
    AddPart(popup, kZResultPopup);
}

void BattleUILayer::CreatePopupGoblinReward(const GoblinRewardData* reward) {
    auto* popup = new PopupGoblinReward();
    popup->Init(this, reward);
    AddPart(popup, kZResultPopup);
}

void BattleUILayer::CreatePopupHeroReward() {
    // Kept by no field or flag: it goes with its widget.
    auto* popup = new PopupHeroReward();
    popup->Init(this);
    AddPart(popup, kZResultPopup);
}

void BattleUILayer::CreatePopupRebirthResult(int type, Number stones) {
    auto* popup = new PopupRebirth::RebirthResult();
    popup->Init(this, type, stones);
    AddPart(popup, kZPopup);
}

void BattleUILayer::CreatePopupCredit() {
    auto* credit = new PopupCredit();
    credit->Init(this);
    AddPart(credit, PopupCredit::kZCredit);
}

void BattleUILayer::CreatePopupTutoWorld() {
    // Kept by no field: it goes with its widget; flag 21 stays set through
    // the guide.
    auto* popup = new PopupTutorialWorld();
    popup->Init(this);
    SetPopupChecker(PopupCheckerSlot::TutorialNotice, true);
    AddPart(popup, kZUnlockNotice);
}

void BattleUILayer::CreatePopupTutoWorldboss() {
    // Kept by no field: it goes with its widget; flag 21 stays set until it
    // is confirmed.
    auto* popup = new PopupTutorialWorldboss();
    popup->Init(this);
    SetPopupChecker(PopupCheckerSlot::TutorialNotice, true);
    AddPart(popup, kZUnlockNotice);
}

void BattleUILayer::CreatePopupFairyAD(Number gold) {
    auto* popup = new PopupFairyAD();
    popup->Init(this, gold);
    AddPart(popup, kZPopup);
}

void BattleUILayer::CreateEventPopup(int eventType) {
    // Type 0, the goblin, is the one event with a popup here; other types are ignored.
    if (eventType != 0) {
        return;
    }
    auto* goblin = new EventGoblin();
    goblin->Init(this);
    AddPart(goblin, kZEvent);
}

void BattleUILayer::CreateTutoWorld() {
    // While the field is set, update drives this guide each frame; TutorialWorldEnd stops it by
    // emptying the field.
    tutorialWorld = new TutorialWorld();
    tutorialWorld->Init(this);
    AddPart(tutorialWorld, kZTutorial);
}

// ---- dialogs ----

TouchHandler BattleUILayer::ForgettingHandler(std::shared_ptr<UIPopupCommon*> self,
                                              TouchHandler handler) {
    // Wraps a dialog's handler so that the layer forgets the dialog before the handler runs. A
    // handler may then open or close dialogs itself: the cash dialog's OK opens the shop, which
    // calls CloseCommonPopup, and that must not close the same dialog a second time.
    return [this, self, handler](eng::Widget* sender, eng::TouchEventType event) {
        // Only this dialog is forgotten. If another one has been opened since, commonPopup names
        // that one and stays.
        if (commonPopup == *self) {
            commonPopup = nullptr;
        }
        if (handler) {
            handler(sender, event);
        }
    };
}

UIPopupCommon* BattleUILayer::CreatePopup(int kind, const std::string& text, TouchHandler ok,
                                          TouchHandler cancel) {
    // The handlers have to exist before the dialog they belong to. They share this pointer, which
    // is filled in once the dialog has been created.
    auto self = std::make_shared<UIPopupCommon*>(nullptr);
    UIPopupCommon* dialog = Helper().CreatePopup(kind, text, ForgettingHandler(self, std::move(ok)),
                                                 ForgettingHandler(self, std::move(cancel)),
                                                 UIPopupCommon::kOwnerBattle);
    // No dialog means no flag and no field, and the caller gets null, so callers that go on to use
    // the result test it.
    if (dialog == nullptr) {
        return nullptr;
    }
    *self = dialog;
    commonPopup = dialog;
    SetPopupChecker(PopupCheckerSlot::Common, true);
    AddPart(dialog, kZDialog);
    return dialog;
}

void BattleUILayer::CloseCommonPopup() {
    // The flag is cleared even when no dialog is known, which keeps the back key from stopping at
    // a dialog that has gone. The field is emptied before Close, so a nested call finds nothing to
    // close.
    SetPopupChecker(PopupCheckerSlot::Common, false);
    if (commonPopup != nullptr) {
        UIPopupCommon* dialog = commonPopup;
        commonPopup = nullptr;
        dialog->Close(UIPopupRoot::CloseActionType::Fade);
    }
}

// Clears the flag and runs the callback but does not close a dialog; CloseCommonPopup does that.
void BattleUILayer::CloseCommonPopupCall(const Callback& callback) {
    SetPopupChecker(PopupCheckerSlot::Common, false);
    if (callback) {
        callback();
    }
}

void BattleUILayer::CreatePopupCashShort() {
    CreatePopupCashShort(nullptr);
}

void BattleUILayer::CreatePopupCashShort(Callback callback) {
    // OK opens the shop first and then runs the callback, so the callback finds the shop page
    // already requested. Cancel only closes the dialog.
    CreatePopup(
        UIPopupCommon::OkCancel, DialogText("Popup_Cash_Short_Message"),
        [this, callback](eng::Widget*, eng::TouchEventType) {
            OpenMenuShop(0);
            if (callback) {
                callback();
            }
        },
        nullptr);
}

void BattleUILayer::CreatePopupCouponNotSupport() {
    CreatePopup(UIPopupCommon::OkOnly, DialogText("CouponNotSupportMsg"), nullptr, nullptr);
}

void BattleUILayer::CreatePopupNativeLoginExist() {
    // After the tutorial the player is asked first: OK saves the sign-in and restarts at the
    // title, cancel disconnects it. Before that point the sign-in is saved without a question and
    // the title scene follows at once.
    if (TutorialProgress() == kTutorialDone) {
        UIPopupCommon* dialog = CreatePopup(
            UIPopupCommon::OkCancel, DialogText("NativeLoginExistMsg"),
            [this](eng::Widget* sender, eng::TouchEventType event) {
                ButtonCallback(sender, event, NativeLoginChange);
            },
            [](eng::Widget*, eng::TouchEventType) { Doc().DisconnectNativeLogin(); });
        if (dialog != nullptr) {
            dialog->widget->setLocalZOrder(kZSignInDialog);
        }
        return;
    }
    Doc().SaveNativeLoginData();
    if (scene != nullptr) {
        scene->ChangeScene(SceneType::Title);
    }
}

void BattleUILayer::CreatePopupGameExit() {
    // Works as a toggle: with the dialog open, a second press of the back key counts as its cancel
    // button. The stored exitCancel_ is passed so that the same handler runs as for a real tap.
    if (GetPopupChecker(PopupCheckerSlot::GameExit)) {
        SetPopupChecker(PopupCheckerSlot::GameExit, false);
        if (exitPopup != nullptr && exitPopup->cancelButton != nullptr) {
            exitPopup->CloseCallback(exitPopup->cancelButton, eng::TouchEventType::kEnded,
                                     exitCancel_);
        }
        return;
    }
    const std::string text =
        DialogText(tutorial != nullptr ? "GameExitTutoMessage" : "GameExitMessage");
    // Raised before the dialog is built and taken back below if none could be made. Otherwise the
    // next back key would try to cancel a dialog that does not exist.
    SetPopupChecker(PopupCheckerSlot::GameExit, true);
    auto self = std::make_shared<UIPopupCommon*>(nullptr);
    // Whichever button closes the dialog, the layer forgets it and its flag
    // as the close starts: the next back key opens a fresh one.
    auto closing = [this, self](ButtonType type) {
        return [this, self, type](eng::Widget* sender, eng::TouchEventType event) {
            // The pointer comparison means a late tap on an old dialog cannot clear the field or
            // the flag of a newer one.
            if (exitPopup == *self) {
                exitPopup = nullptr;
                SetPopupChecker(PopupCheckerSlot::GameExit, false);
            }
            ButtonCallback(sender, event, type);
        };
    };
    exitCancel_ = closing(ExitCancel);
    // Made through the helper and not through CreatePopup, so it has its own field and flag.
    // CloseCommonPopup therefore leaves the exit dialog open.
    UIPopupCommon* dialog = Helper().CreatePopup(UIPopupCommon::OkCancel, text, closing(ExitGame),
                                                 exitCancel_, UIPopupCommon::kOwnerBattle);
    if (dialog == nullptr) {
        SetPopupChecker(PopupCheckerSlot::GameExit, false);
        return;
    }
    *self = dialog;
    exitPopup = dialog;
    AddPart(dialog, kZDialog);
    dialog->widget->setLocalZOrder(kZRaisedDialog);
}

void BattleUILayer::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                   ButtonType type) {
    // Touches that are not a completed tap are dropped. The back key passes this test by handing
    // over a real button together with the end event.
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    switch (type) {
        case ExitGame:
            // Raises the overlay with no action to wait for, so no server answer closes it while
            // the game shuts down. If a wait is already running its overlay stays, and the exit is
            // requested just the same.
            ServerWait(true, kNoPendingAction, nullptr, kWaitOverlayKind);
            Network::getInstance()->SetExit(true);
            break;
        case ExitCancel:
            SetPopupChecker(PopupCheckerSlot::GameExit, false);
            break;
        case NativeLoginChange:
            Doc().SaveNativeLoginData();
            if (scene != nullptr) {
                scene->ChangeScene(SceneType::Title);
            }
            // The dialog is closed after the scene change has been asked for. When its own button
            // led here, ForgettingHandler has emptied the field and this only clears the flag.
            CloseCommonPopup();
            break;
    }
}

// ---- back key ----

void BattleUILayer::ClosePopupAll() {
    using namespace PopupCheckerSlot;
    // One press of the back key closes one thing, and the order of the tests is the priority. A
    // flag that is set ends the search even if its field is empty, so nothing underneath is closed
    // by mistake.
    auto on = [this](int flag) { return GetPopupChecker(flag); };
    // During a server wait and during the unlock notice the key does nothing.
    if (pendingAction != kNoPendingAction || on(TutorialNotice)) {
        return;
    }
    if (on(QuestReward)) {
        if (popupQuestReward != nullptr) {
            popupQuestReward->PressConfirm();
        }
        return;
    }
    if (on(Daily)) {
        if (popupDaily != nullptr) {
            popupDaily->ButtonCallback(popupDaily->cancel, eng::TouchEventType::kEnded,
                                       PopupDaily::Cancel);
        }
        return;
    }
    if (on(AutoTicket)) {
        // The ticket popup decides when it may be left. Until it is ready the press is used up
        // without effect.
        if (popupAutoTicket != nullptr && popupAutoTicket->isBackKeyReady()) {
            popupAutoTicket->ButtonCallback(popupAutoTicket->exitButton,
                                            eng::TouchEventType::kEnded, 0);
        }
        return;
    }
    // The qualified name is needed because the layer has a method called EvolCharacter, which
    // hides the flag's short name inside this function.
    if (on(PopupCheckerSlot::EvolCharacter)) {
        if (popupEvolCharacter != nullptr) {
            popupEvolCharacter->ButtonCallback(popupEvolCharacter->exitButton,
                                               eng::TouchEventType::kEnded, 0);
        }
        return;
    }
    if (on(PopupCheckerSlot::EvolWeapon)) {
        if (popupEvolWeapon != nullptr) {
            popupEvolWeapon->ButtonCallback(popupEvolWeapon->okButton, eng::TouchEventType::kEnded,
                                            PopupEvolWeapon::Ok);
        }
        return;
    }
    // With touch switched off the search stops here. The popups tested above can still be closed
    // then; everything below, including the exit dialog, cannot.
    if (!touchEnabled) {
        return;
    }
    if (on(EventGetRandomBox)) {
        if (auto* effect = dynamic_cast<EventGet*>(eventGet)) {
            effect->CloseCallback(effect->confirmButton, eng::TouchEventType::kEnded);
        }
        return;
    }
    if (on(PopupCheckerSlot::EventGetStatue)) {
        if (auto* effect = dynamic_cast<::EventGetStatue*>(eventGetStatue)) {
            effect->CloseCallback(effect->confirmButton, eng::TouchEventType::kEnded);
        }
        return;
    }
    if (on(BackProgress)) {
        if (popupWait != nullptr) {
            popupWait->ButtonCallback(popupWait->okButton, eng::TouchEventType::kEnded);
        }
        return;
    }
    if (on(Common)) {
        // Through its only or its cancel button, with neither handler.
        if (UIPopupCommon* dialog = commonPopup) {
            // Forgotten by hand, because the close below passes no handler and ForgettingHandler
            // therefore does not run.
            commonPopup = nullptr;
            eng::Button* button = dialog->twoButton ? dialog->cancelButton : dialog->okButton;
            if (button != nullptr) {
                dialog->CloseCallback(button, eng::TouchEventType::kEnded, nullptr);
            } else {
                dialog->Close(UIPopupRoot::CloseActionType::Fade);
            }
        }
        SetPopupChecker(Common, false);
        return;
    }
    if (on(SuperRebirth)) {
        if (popupSuperRebirth != nullptr) {
            popupSuperRebirth->ButtonCallback(popupSuperRebirth->cancelButton,
                                              eng::TouchEventType::kEnded,
                                              PopupSuperRebirth::Cancel);
        }
        return;
    }
    if (on(PopupCheckerSlot::MinePlace)) {
        // The popup itself is not pressed: its hero selection is cancelled instead, and without
        // one the press has no effect.
        if (popupMinePlace != nullptr && popupMinePlace->heroSelect != nullptr) {
            CommonHeroSelect* select = popupMinePlace->heroSelect;
            select->ButtonCallback(select->cancelButton, eng::TouchEventType::kEnded,
                                   CommonHeroSelect::Cancel, 0);
        }
        return;
    }
    // The raid popups by their confirm (the nickname entry by its cancel).
    if (on(WorldbossYesterdayResult)) {
        if (popupWorldbossYesterdayResult != nullptr) {
            popupWorldbossYesterdayResult->PressButton(0);
        }
        return;
    }
    if (on(WorldbossMainAlert)) {
        if (popupWorldbossMainAlert != nullptr) {
            popupWorldbossMainAlert->PressButton(0);
        }
        return;
    }
    if (on(WorldbossNickName)) {
        // This one is left by cancel and not by confirm, so the back key never submits a name that
        // is still being typed.
        if (popupWorldbossNickName != nullptr) {
            popupWorldbossNickName->PressButton(PopupWorldbossNickName::Cancel);
        }
        return;
    }
    if (on(WorldbossReward)) {
        if (popupWorldbossReward != nullptr) {
            popupWorldbossReward->PressButton(0);
        }
        return;
    }
    if (on(WeaponInfo)) {
        if (popupWeaponInfo != nullptr) {
            popupWeaponInfo->ButtonCallback(popupWeaponInfo->exitButton,
                                            eng::TouchEventType::kEnded, PopupWeaponInfo::Exit);
        }
        return;
    }
    int key = -1;
    if (UIPopupRoot* popup = TopRegistryPopup(&key)) {
        // Removed from the registry before closing, so update no longer reaches it while it fades.
        // ClosePopup will then find no entry, which is why the sound is played here.
        popups.erase(key);
        popup->Close(UIPopupRoot::CloseActionType::Fade);
        Doc().PlayEffect(kSoundPopupRemoved);
        return;
    }
    // Tested after the registry, so with both open the registry popup goes first and the help on
    // the next press.
    if (on(Help)) {
        if (popupHelp != nullptr) {
            popupHelp->ButtonCallback(popupHelp->backButton, eng::TouchEventType::kEnded,
                                      PopupHelp::Back);
        }
        return;
    }
    // With no popup left the menu closes in two steps: the first press closes the open page, the
    // next slides the menu in. Only a press after that asks about leaving the game.
    if (mainMenu != nullptr && mainMenu->getOpenPage() != nullptr) {
        mainMenu->CloseOpenPage(UIPopupRoot::CloseActionType::Fade);
        Doc().PlayEffect(kSoundPopupRemoved);
        return;
    }
    if (mainMenu != nullptr && mainMenu->isSlidOpen()) {
        mainMenu->MenuSlide(false);
        return;
    }
    CreatePopupGameExit();
}

// ---- input, alarms, tutorials, HUD ----

void BattleUILayer::SetTouchEnabled(bool on) {
    // A plain switch and not a counter: one call with true enables input again, however many calls
    // with false came before.
    touchEnabled = on;
    if (inputBlocker != nullptr) {
        inputBlocker->setEnabled(!on);
    }
}

void BattleUILayer::CreateAlarmMessage(int kind, const std::string& text) {
    // Banners are held back until the tutorial is finished, so they do not cover its instructions.
    if (!Data().isTotorialEnd()) {
        return;
    }
    // The helper hangs the banner on the layer itself and may return none. AddPart then only takes
    // the reference.
    if (AlarmMessage* banner = Helper().CreateAlarmMeesage(this, kind, text, kZAlarm)) {
        AddPart(banner, kZAlarm);
    }
}

void BattleUILayer::TutorialEnd() {
    Data().SetTotiralProgress(kTutorialDone);
    if (tutorial != nullptr) {
        TutorialRoot* done = tutorial;
        // The field is emptied before Clear, so update does not refresh a cleared tutorial. parts_
        // still holds a reference, so the object survives this call even if its own Update led
        // here.
        tutorial = nullptr;
        done->Clear();
    }
}

void BattleUILayer::TutorialWorldEnd() {
    if (tutorialWorld != nullptr) {
        TutorialWorld* done = tutorialWorld;
        tutorialWorld = nullptr;
        done->Clear();
    }
}

void BattleUILayer::SwitchMainUI(bool on) {
    // The menu and the monster display are left out and stay as they are.
    UIRoot* parts[] = {mainMoney, mainTouch, mainCharacter, mainStage, mainSkill};
    for (UIRoot* part : parts) {
        if (part != nullptr) {
            part->setEnabled(on);
        }
    }
}

void BattleUILayer::SwitchUIMin(bool on) {
    if (mainTouch != nullptr) {
        mainTouch->setEnabled(on);
    }
    // The hero bar is switched only from progress 6 on. At 5 or less the tutorial has not reached
    // it, so it keeps its present state.
    if (mainCharacter != nullptr && TutorialProgress() > 5) {
        mainCharacter->setEnabled(on);
    }
    // The scene takes "minimised": the HUD shown is the battle not minimised.
    if (scene != nullptr) {
        scene->SetUIMin(!on);
    }
}

// ---- navigation ----

namespace {

// Returns the open page only if it has the wanted type. A menu with no page, or with a different
// one, gives null, so callers need a single test.
template <class Page>
Page* OpenPage(BattleUILayer::MainMenu* menu) {
    return menu != nullptr ? dynamic_cast<Page*>(menu->getOpenPage()) : nullptr;
}

}  // namespace

void BattleUILayer::OpenMenu() {
    // Slides the menu open, unlike the methods below, which open it at once because they go
    // straight on to a page.
    if (mainMenu != nullptr) {
        mainMenu->MenuSlide(true);
    }
}

void BattleUILayer::OpenMenuWorldMap() {
    if (mainMenu != nullptr) {
        mainMenu->OpenImmediately(true);
        mainMenu->PopupOpen(MainMenu::WorldMap, true);
    }
}

void BattleUILayer::OpenMenuPost() {
    if (mainMenu != nullptr) {
        mainMenu->OpenImmediately(true);
        mainMenu->PopupOpen(MainMenu::Message, true);
    }
}

void BattleUILayer::OpenMenuDailyQuest() {
    if (mainMenu != nullptr) {
        mainMenu->OpenImmediately(true);
        mainMenu->PopupOpen(MainMenu::Quest, true);
    }
}

void BattleUILayer::OpenMenuAchievement() {
    if (mainMenu == nullptr) {
        return;
    }
    mainMenu->OpenImmediately(true);
    mainMenu->PopupOpen(MainMenu::Quest, false);
    if (MenuQuest* page = OpenPage<MenuQuest>(mainMenu)) {
        // Both achievement entries lead to the quest page and differ only in the tab: 1 here, 2 in
        // OpenMenuAchieveWB.
        page->ChangeType(1);
    }
}

void BattleUILayer::OpenMenuAchieveWB() {
    if (mainMenu == nullptr) {
        return;
    }
    mainMenu->OpenImmediately(true);
    mainMenu->PopupOpen(MainMenu::Quest, false);
    if (MenuQuest* page = OpenPage<MenuQuest>(mainMenu)) {
        page->ChangeType(2);
    }
}

void BattleUILayer::OpenMenuShop(int shopType) {
    if (mainMenu != nullptr) {
        mainMenu->OpenImmediately(true);
        if (shopType != 0) {
            mainMenu->PopupOpen(MainMenu::Shop, false);
            if (MenuShop* page = OpenPage<MenuShop>(mainMenu)) {
                page->ChangeShopType(shopType);
            }
        } else {
            // Has to be read before PopupOpen, after which the shop would count as open in any
            // case. A shop that was already open is moved to tab 0; a newly opened one is left on
            // its starting tab.
            const bool wasOpen = mainMenu->getOpenType() == MainMenu::Shop;
            mainMenu->PopupOpen(MainMenu::Shop, true);
            if (MenuShop* page = wasOpen ? OpenPage<MenuShop>(mainMenu) : nullptr) {
                page->ChangeShopType(0);
            }
        }
    }
    // Done for every path, even without a menu, because the shop is often reached from a dialog
    // that should not stay on top of it.
    CloseCommonPopup();
}

void BattleUILayer::initWorldbossPopup() {
    if (mainMenu == nullptr) {
        return;
    }
    mainMenu->OpenImmediately(true);
    mainMenu->PopupOpen(MainMenu::WorldMap, false);
    if (MenuWorldMap* page = OpenPage<MenuWorldMap>(mainMenu)) {
        // The page is first opened in its usual state and then switched to the raid, since only an
        // open page can be switched.
        page->ChangeMenuState(MenuWorldMap::BossRaid);
    }
}

void BattleUILayer::initWorldPopup(const Share::WorldStage* stage, const Party& party, int button) {
    if (mainMenu == nullptr) {
        return;
    }
    mainMenu->OpenImmediately(true);
    mainMenu->PopupOpen(MainMenu::WorldMap, false);
    MenuWorldMap* page = OpenPage<MenuWorldMap>(mainMenu);
    if (page == nullptr) {
        return;
    }
    page->ChangeMenuState(MenuWorldMap::Stage);
    // Without a stage the map is left showing the stage view, with no area chosen and no popup.
    if (stage == nullptr) {
        return;
    }
    if (page->stagePanel != nullptr) {
        page->stagePanel->ChangeArea(stage->area);
    }
    if (button == 0) {
        // The page takes a changeable pointer and the party given here is const, so a copy is
        // passed. An empty party is passed as null, meaning none was chosen.
        Party used = party;
        page->CreatePopupWorld(stage->area, stage->stage, used.empty() ? nullptr : &used);
        if (PopupWorld* popup = page->getPopupWorld()) {
            // The popup opens directly on the hero tab, so the player can change the party and try
            // again.
            popup->ChangeState(PopupWorld::Hero);
        }
        Doc().PlayEffect(kSoundTab);
    }
}

void BattleUILayer::OpenMenuWorldStage(int area, int stage, bool popup, Party* party) {
    if (mainMenu == nullptr) {
        return;
    }
    mainMenu->OpenImmediately(true);
    mainMenu->PopupOpen(MainMenu::WorldMap, false);
    if (MenuWorldMap* page = OpenPage<MenuWorldMap>(mainMenu)) {
        page->ChangeMenuState(MenuWorldMap::Stage);
        // The area is changed before the stage popup opens, so the map behind it shows the
        // matching area.
        if (page->stagePanel != nullptr) {
            page->stagePanel->ChangeArea(area);
        }
        if (popup) {
            page->CreatePopupWorld(area, stage, party);
        }
    }
}

void BattleUILayer::ReplaceSceneWorld(const Share::WorldStage* stage, const Party& party) {
    // The battle scene is told to wind up before it is replaced. Without a scene the replacement
    // still goes ahead.
    if (scene != nullptr) {
        scene->ExitScene();
    }
    Doc().ReplaceSceneWorld(stage, party);
}

void BattleUILayer::ReplaceSceneWorldboss(const Party& party) {
    if (scene != nullptr) {
        scene->ExitScene();
    }
    Doc().ReplaceSceneWorldboss(party);
}
