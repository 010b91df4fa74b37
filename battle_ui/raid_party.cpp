/*
 * Drives the raid's party selection: a grid of owned heroes, numbered party slots, details of the
 * selected hero, the party's total stats, the start button and a help popup with the mastery
 * grades. Init builds the grid and the stat rows once; taps then run through ButtonCallback, which
 * changes selectedHero, party and the button states, while Update rewrites the texts whose values
 * changed. The party is held twice, in the party map and in GameData, so a join or leave has to
 * reach both. setEnabled must run on opening and closing, because it empties both copies and sets
 * the flag that Update waits for.
 */
#include "battle_ui/raid_party.h"

#include <cstdio>
#include <string>

#include "app/document.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "core/level_data.h"
#include "core/resource_records.h"
#include "ui/common_popups.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

using Select = BattleUILayer::MenuWorldMap::BossRaidPanel::WorldBossSelectPanel;
using HeroButton = Select::WorldBossHeroButton;
using HeroStat = Select::WorldBossHeroStat;
using TotalStat = Select::WorldBossTotalHeroStat;
using HelpPopup = Select::WorldBossHelpPopup;
using HelpRow = HelpPopup::WorldBossHelpPopupStatList;

constexpr int kSoundButton = 2;
constexpr int kSoundPopupOpen = 15;

// A boss number of 0 or below means no boss today and gives null. Callers then leave the boss type
// texts alone and treat no hero as immune.
const Share::WorldBossBoss* TodaysBoss() {
    GameData& data = Data();
    return data.boss > 0 ? data.getWorldbossBossData(data.boss) : nullptr;
}

// The old image is a child of the holder, so it is removed first; otherwise icons would pile up
// with each change. An empty frame name therefore just clears the holder, which is how a slot is
// emptied.
void SetIcon(eng::Widget* holder, const std::string& frame) {
    if (holder == nullptr) {
        return;
    }
    holder->removeAllChildren();
    if (!frame.empty()) {
        Helper().SetImage(holder, frame);
    }
}

// Works like SetIcon: the old stars go first, and a count of 0 leaves the holder empty.
void SetStars(eng::Widget* holder, int count) {
    if (holder == nullptr) {
        return;
    }
    holder->removeAllChildren();
    if (count > 0) {
        Helper().SetGradeImage(holder, count);
    }
}

// The total stat rows: label index and value.
constexpr int kTotalLabels[Select::kTotalStatRows] = {0, 1, 4, 5, 7, 14, 15, 17, 18, 19};

// The help rows by mastery type: label index, divisor and format.
struct HelpColumn {
    // Index into the "CharacterStatExp" texts, not the mastery type itself.
    int label;
    // The grade value is divided by this before printing. It must not be 0.
    float divisor;
    // Takes exactly one floating-point value; "%%" prints the percent sign.
    const char* format;
};
// Indexed directly by mastery type, so the order matters and a new type needs its entry at the
// matching position. If kMasteryTypes grew without a new entry here, the language would fill the
// gap with divisor 0 and a null format.
constexpr HelpColumn kHelpColumns[HelpPopup::kMasteryTypes] = {
    {2, 1, "%.1f%%"},   {3, 1, "%.1f%%"},  {6, 10, "%.1f%%"},  {7, 10, "x%.1f"},
    {8, 1, "%.1f%%"},   {25, 1, "%.1f%%"}, {17, 1, "%.1f%%"},  {18, 1, "%.1f%%"},
    {19, 1, "%.1f%%"},  {9, 10, "%.1f%%"}, {5, 100, "%.2f%%"}, {26, 10, "%.1f%%"},
    {27, 10, "%.1f%%"},
};

}  // namespace

// ---- WorldBossSelectPanel ----

void Select::Init(UILayer* uiLayer, UIRoot* owningPanel) {
    // Both casts give null when the object is of another type, which is why later uses check owner
    // and raidPanel first.
    raidPanel = dynamic_cast<BossRaidPanel*>(owningPanel);
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIRoot::Init(uiLayer, owningPanel, Helper().getUIFileName("Menu_World_BossRaid_SelectHero"));
    // No real index, grade or try count is -1, so the first UpdateUI with data sees a change and
    // fills the labels. This comes before the early return, so the caches are set even when the
    // layout did not load.
    shownHero = shownGrade = shownWeapon = shownTries = -1;
    shownTap = shownDps = Number(-1);
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    Document& doc = Doc();
    const LevelData& levels = Data().levelData;
    // Links a widget to ButtonCallback with a fixed type and number. Widgets missing from the
    // layout are skipped, so callers need no check of their own. The number matters for slots, and
    // buttons without one pass 0.
    auto bind = [this](eng::Widget* button, ButtonType type, int n) {
        if (button != nullptr) {
            button->setTouchEnabled(true);
            button->addTouchEventListener(
                [this, type, n](eng::Widget* sender, eng::TouchEventType event) {
                    ButtonCallback(sender, event, type, n);
                });
        }
    };
    // Slots count from 1 in the layout names, in the tap number and as keys of party, but from 0
    // in the slots array. "Pnl_SelectedHero1" is slots[0] and reports n = 1.
    for (int i = 0; i < kSlots; ++i) {
        SlotPanel& slot = slots[i];
        slot.panel = Find(widget, "Pnl_SelectedHero" + std::to_string(i + 1));
        slot.icon = Find(slot.panel, "Img_Pos");
        slot.stars = Find(slot.panel, "Star_Panel");
        bind(slot.panel, Slot, i + 1);
    }
    selectPanel = Find(widget, "Pnl_SelctHero");
    noSelectPanel = Find(widget, "Pnl_NoSelectHero");
    heroName = Find<eng::BitmapText>(selectPanel, "Txt_HeroName");
    typeValue = Find<eng::BitmapText>(selectPanel, "Txt_TypeValue");
    classValue = Find<eng::BitmapText>(selectPanel, "Txt_ClassValue");
    wakeupValue = Find<eng::BitmapText>(selectPanel, "Txt_WakeupLevelValue");
    heroStars = Find(selectPanel, "Star_Panel");
    // "Img_Pos" exists under the hero frame as well as under the weapon panel, so each icon is
    // looked up inside its own parent. A search from selectPanel could not tell the two apart.
    eng::Widget* heroFrame = Find(selectPanel, "Img_HeroFrame");
    heroIcon = Find(heroFrame, "Img_Pos");
    eng::Widget* weaponPanel = Find(selectPanel, "Pnl_EquipedWeapon");
    weaponName = Find<eng::BitmapText>(weaponPanel, "Txt_WeaponName");
    weaponIcon = Find(weaponPanel, "Img_Pos");
    heroAbility = Find<eng::ListView>(selectPanel, "ListView_HeroAbility");
    joinButton = Find<eng::Button>(selectPanel, "Btn_SelectHero");
    leaveButton = Find<eng::Button>(selectPanel, "Btn_CancelHero");
    eng::Widget* statsPanel = Find(widget, "Pnl_Stats");
    eng::Button* statInfo = Find<eng::Button>(statsPanel, "Btn_StatInfo");
    statList = Find<eng::ListView>(statsPanel, "ListView_Stats");
    eng::Widget* summary = Find(widget, "Pnl_StatSummary");
    touchValue = Find<eng::BitmapText>(summary, "Txt_TouchValue");
    heroValue = Find<eng::BitmapText>(summary, "Txt_HeroValue");
    startButton = Find<eng::Button>(widget, "Btn_StartBattle");
    freeFace = Find(startButton, "Pnl_Free");
    gemFace = Find(startButton, "Pnl_Gem");
    remainChance = Find<eng::BitmapText>(freeFace, "Txt_RemainChanceValue");
    eng::Button* heroStats = Find<eng::Button>(widget, "Btn_HeroStats");
    eng::Button* back = Find<eng::Button>(widget, "Btn_Back");

    // Fixed captions, written once here. Values that can change while the panel is open are left
    // to UpdateUI.
    h.SetChildText(widget, "Txt_SelectHero", UiText("SelectBattleHero"));
    h.SetChildText(selectPanel, "Txt_Type", UiText("Type"));
    h.SetChildText(selectPanel, "Txt_Class", UiText("Class"));
    h.SetChildText(selectPanel, "Txt_WakeupLevel", UiText("WakeUpLevel"));
    h.SetChildText(heroStats, "Txt_HeroAbility", UiText("HeroStats"));
    h.SetChildText(weaponPanel, "Txt_EquipedWeapon", UiText("EquipedWeapon"));
    h.SetChildText(joinButton, "Txt_SelectHero", UiText("GoRaid"));
    h.SetChildText(leaveButton, "Txt_CancelHero", UiText("GoCancel"));
    h.SetChildText(back, "Txt_ViewReward", UiText("Back"));
    h.SetChildText(startButton, "Txt_EnterRaid", UiText("EnterRaid"));
    h.SetChildText(freeFace, "Txt_RemainChance", UiText("RemainFreeChance"));
    h.SetChildText(gemFace, "Txt_Price", Printf("%d", levels.worldboss_try_price));
    h.SetChildText(statInfo, "Txt_Stats", UiText("AbilityStats"));
    h.SetChildText(summary, "Txt_Touch", UiText("Touch"));
    h.SetChildText(summary, "Txt_Hero", UiText("Hero"));
    h.SetChildText(Find(widget, "Pnl_BossType"), "Txt_Stats", UiText("BossType"));
    eng::Widget* bossTypes = Find(widget, "Pnl_BossTypeList");
    h.SetChildText(bossTypes, "Txt_WeakPoint", UiText("WeakType"));
    h.SetChildText(bossTypes, "Txt_Immune", UiText("ImmuneType"));
    h.SetChildText(bossTypes, "Txt_Touch", UiText("TouchLimit"));
    h.SetChildText(noSelectPanel, "Txt_NoSelectHero", UiText("NoSelectedHero"));
    // Read once at Init; Update does not refresh these three texts. Without a boss they keep what
    // the layout holds.
    if (const Share::WorldBossBoss* boss = TodaysBoss()) {
        h.SetChildText(bossTypes, "Txt_BossType1",
                       doc.getDataDialogString("WorldbossWeakType", boss->weakpoint));
        h.SetChildText(bossTypes, "Txt_BossType2",
                       doc.getDataDialogString("WorldbossImmuneType", boss->immune));
        h.SetChildText(bossTypes, "Txt_BossType3",
                       doc.getDataDialogString("WorldbossTouchType", boss->touchlimit));
    }

    heroList = Find<eng::ListView>(widget, "ListView");
    if (heroList != nullptr) {
        if (auto* slider = Find<eng::Slider>(widget, "Slider")) {
            // The scroll listener captures nothing, so the slider travels with the list as its
            // user object.
            heroList->setUserObject(slider);
        }
        heroList->addEventListener([](eng::Widget* sender, eng::ScrollEventType event) {
            UIHelper::getInstance()->ScrollViewSliderChangeCallback(sender, event);
        });
    }
    // The roster is taken here once and the grid is built from it. Update does not rebuild the
    // grid, so InitCharacters has to run after this line.
    heroes = Data().resourceData.ownedHeroes;
    InitCharacters();
    InitTotalHeroStat();

    bind(startButton, Start, 0);
    bind(joinButton, Join, 0);
    bind(leaveButton, Leave, 0);
    bind(statInfo, StatInfo, 0);
    bind(heroStats, HeroStats, 0);
    bind(heroFrame, HeroFrame, 0);
    bind(weaponPanel, Weapon, 0);
    bind(back, Back, 0);
}

// Fills the list row by row from one template. Each hero gets a HeroButton wrapped around an
// existing cell, and cells beyond the last hero are hidden.
void Select::InitCharacters() {
    if (heroList == nullptr) {
        return;
    }
    eng::Widget* templ =
        UIRoot::getWidget(Helper().getUIFileName("Menu_World_BossRaid_SelectHero_HeroList"));
    if (templ == nullptr) {
        return;
    }
    const int count = static_cast<int>(heroes.size());
    // Rounds up to whole rows. With 5 heroes per row, for example, 5 heroes give (5 - 1) / 5 + 1 =
    // 1 row and 6 give 2. No heroes still give one row, with its cells hidden.
    const int rows = count > 0 ? (count - 1) / kHeroesPerRow + 1 : 1;
    for (int r = 0; r < rows; ++r) {
        eng::Widget* row = templ->clone();
        heroList->pushBackItem(row);
        for (int c = 0; c < kHeroesPerRow; ++c) {
            eng::Widget* cell = Find(row, "Frame_Hero_" + std::to_string(c + 1));
            // Position in heroes, counted across the rows. It is also the number a tap passes to
            // HeroSelect as an index into buttons, so the two must stay in step: buttons are
            // pushed in this same order, which relies on every row having all its "Frame_Hero_"
            // cells.
            const int at = r * kHeroesPerRow + c;
            if (cell == nullptr) {
                continue;
            }
            if (at >= count) {
                cell->setVisible(false);
                continue;
            }
            auto* button = new HeroButton();
            button->Init(layer, this, cell, heroes[at]);
            buttons.push_back(button);
            cell->setTouchEnabled(true);
            cell->addTouchEventListener([this, at](eng::Widget* sender, eng::TouchEventType event) {
                ButtonCallback(sender, event, Hero, at);
            });
        }
    }
}

// Creates one row per entry of kTotalLabels, in that order, because UpdateTotalStat matches values
// to rows by position alone. The closing call fills the rows at once, so they do not wait for the
// first active Update.
void Select::InitTotalHeroStat() {
    if (statList == nullptr) {
        return;
    }
    eng::Widget* templ = TotalStat::getWidget();
    if (templ == nullptr) {
        return;
    }
    for (int label : kTotalLabels) {
        eng::Widget* clone = templ->clone();
        auto* row = new TotalStat();
        row->Init(layer, this, clone, Doc().getDataDialogString("StatExp", label));
        statList->pushBackItem(clone);
        totalStatRows.push_back(row);
    }
    UpdateTotalStat();
}

void Select::UpdateTotalStat() {
    const WorldbossStatData& s = Data().worldbossStatData;
    UIHelper& h = Helper();
    // The order must follow kTotalLabels entry by entry; swapping two lines here would put values
    // under the wrong captions. weakMulti is a factor shown as its surplus over 1: 1.5 gives (1.5
    // - 1) * 100, printed as "50%", with any fraction cut off.
    const std::string values[kTotalStatRows] = {
        s.totalDps.getString(),
        Printf("%d%%", s.allDpsPercent),
        Printf("%d%%", static_cast<int>((s.weakMulti - 1.0f) * 100)),
        Printf("%d%%", s.atkType0DpsPercent),
        Printf("%d%%", s.atkType1DpsPercent),
        s.tapDamage.getString(),
        Printf("%d%%", s.allTapPercent),
        Printf("%.1f%%", s.dpsToTapPercent),
        Printf("%.1f%%", s.criticalChance),
        h.CStringB1(s.criticalMulti),
    };
    // Bounded by the rows as well, since none exist when the list or its template is missing.
    for (size_t i = 0; i < totalStatRows.size() && i < static_cast<size_t>(kTotalStatRows); ++i) {
        totalStatRows[i]->Update(values[i]);
    }
}

// Does nothing beyond the base update until setEnabled(true) has set active, so a hidden panel
// does no text work.
void Select::Update() {
    UIRoot::Update();
    if (!active || widget == nullptr) {
        return;
    }
    UpdateTotalStat();
    UpdateUI();
    InitHeroStat();
}

// Compares each shown value with its cache and touches the widgets only on a difference. Nothing
// is cleared when no hero is selected, since ChangeHeroPlace hides the whole detail panel then.
void Select::UpdateUI() {
    GameData& data = Data();
    UIHelper& h = Helper();
    Document& doc = Doc();
    const Resource::Account* account = data.resourceData.account.get();
    Resource::Character* hero = selectedHero;
    if (hero != nullptr && hero->share != nullptr) {
        const Share::Character* design = hero->share;
        // Keyed by the design index, so the name, types, wakeup level and icon are written when
        // another hero is shown.
        if (h.UpdateIfChanged(shownHero, design->index)) {
            UIHelper::SetText(heroName, design->name);
            UIHelper::SetText(typeValue,
                              doc.getDataDialogString("CharacterAtkType", design->atk_type));
            UIHelper::SetText(classValue,
                              doc.getDataDialogString("CharacterClass", design->class_));
            UIHelper::SetText(wakeupValue, Printf("%d", hero->wakeup));
            SetIcon(heroIcon, design->Icon);
        }
        // Has its own cache, so a grade that rises while the same hero stays selected still
        // redraws the stars.
        if (h.UpdateIfChanged(shownGrade, hero->grade)) {
            SetStars(heroStars, hero->grade);
        }
        const Resource::Weapon* weapon = hero->weapon;
        if (weapon != nullptr && weapon->share != nullptr) {
            if (h.UpdateIfChanged(shownWeapon, weapon->share->index)) {
                UIHelper::SetText(weaponName, weapon->share->name);
                SetIcon(weaponIcon, weapon->share->Image);
            }
        } else if (shownWeapon != -1 ||
                   (weaponName != nullptr && weaponName->getString().empty())) {
            // -1 stands for "no weapon". The branch runs when the weapon shown before is gone, or
            // when the name label is still empty although the cache is already -1, as it is right
            // after Init.
            shownWeapon = -1;
            UIHelper::SetText(weaponName, UiText("NotWeaponName"));
            SetIcon(weaponIcon, "");
        }
    }
    if (account != nullptr && h.UpdateIfChanged(shownTries, account->daily_worldboss)) {
        const int max = data.levelData.worldboss_try_max;
        // Tries used today against the daily maximum decide which face the start button shows.
        // With a maximum of 3 and 1 try used it is the free face with "2/3"; at 3 used the gem
        // face with the price replaces it. ButtonCallback applies the same test on Start.
        const bool free = shownTries < max;
        Show(freeFace, free);
        Show(gemFace, !free);
        if (free) {
            UIHelper::SetText(remainChance,
                              Printf("%d", max - shownTries) + "/" + Printf("%d", max));
        }
    }
    if (h.UpdateIfChanged(shownTap, data.worldbossStatData.tapDamage)) {
        UIHelper::SetText(touchValue, shownTap.getString());
    }
    if (h.UpdateIfChanged(shownDps, data.worldbossStatData.totalDps)) {
        UIHelper::SetText(heroValue, shownDps.getString());
    }
}

// Lists a hero's raid stats as pairs of text index and formatted value, in ascending index order.
// Stats that are zero or negative are left out, so the length differs between heroes, and
// InitHeroStat uses that length to decide on a rebuild. A hero without raidStats gives an empty
// list.
std::vector<std::pair<int, std::string>> Select::HeroStatEntries(const Resource::Character* hero) {
    std::vector<std::pair<int, std::string>> out;
    if (hero == nullptr || hero->raidStats == nullptr) {
        return out;
    }
    const Resource::RaidStats& r = *hero->raidStats;
    UIHelper& h = Helper();
    const float wakeupMul = Data().levelData.wakeup_mul;
    // Tests the whole number after the caller's conversion. A weakMultiBonus of 0.25 becomes
    // "25%", while 0.004 becomes 0.4, is cut to 0 and gets no row.
    auto percent = [&out](int kind, int value) {
        if (value > 0) {
            out.emplace_back(kind, Printf("%d%%", value));
        }
    };
    // For values whose fraction counts: the test is on the unrounded number, so a small positive
    // value keeps its row even if it prints as zero.
    auto decimal = [&out](int kind, double value, const char* format) {
        if (value > 0) {
            out.emplace_back(kind, Printf(format, value));
        }
    };
    if (r.raidDps > Number(0)) {
        out.emplace_back(0, r.raidDps.getString());
    }
    if (r.growth > 0) {
        out.emplace_back(1, h.CStringB1(r.growth));
    }
    percent(2, r.allDpsPercent);
    percent(3, r.dpsPercent);
    decimal(5, r.comboPercent, "%.2f%%");
    decimal(6, r.criticalChance, "%.1f%%");
    if (r.criticalMulti > 0) {
        out.emplace_back(7, h.CStringB1(r.criticalMulti));
    }
    percent(8, r.tapDamagePercent);
    decimal(9, r.dpsToTapPercent, "%.1f%%");
    percent(17, r.atkType0DpsPercent);
    percent(18, r.atkType1DpsPercent);
    percent(19, static_cast<int>(r.weakMultiBonus * 100));
    percent(22, r.ownDpsPercent);
    percent(23, r.passiveTapDamagePercent);
    // The bonus grows with the wakeup level: level 2 with a wakeup_mul of 0.25 gives 2 * 0.25 *
    // 100, shown as "50%".
    if (hero->wakeup > 0) {
        percent(24, static_cast<int>(hero->wakeup * wakeupMul * 100));
    }
    decimal(25, r.skillPercent, "%.1f%%");
    // Tenths of a percent: divided as a float, so the fraction stays.
    decimal(26, r.mastery16Value / 10.0, "%.2f%%");
    decimal(27, r.mastery17Value / 10.0, "%.2f%%");
    return out;
}

// Runs on each active Update, so rows are rebuilt only when their number changes. With an equal
// count the existing rows are reused, even for another hero, since HeroStat::Update replaces
// caption and value where they differ.
void Select::InitHeroStat() {
    if (selectedHero == nullptr) {
        return;
    }
    const auto entries = HeroStatEntries(selectedHero);
    if (entries.size() != heroStatRows.size()) {
        ClearStatText();
        eng::Widget* templ = heroAbility != nullptr ? HeroStat::getWidget() : nullptr;
        for (size_t i = 0; templ != nullptr && i < entries.size(); ++i) {
            eng::Widget* clone = templ->clone();
            auto* row = new HeroStat();
            row->Init(layer, this, clone);
            heroAbility->pushBackItem(clone);
            heroStatRows.push_back(row);
        }
    }
    for (size_t i = 0; i < heroStatRows.size() && i < entries.size(); ++i) {
        heroStatRows[i]->Update(entries[i].first, entries[i].second);
    }
}

// The row objects are cleared before the list drops their widgets, and the pointers are forgotten
// straight away so that no later Update reaches a cleared row. With no rows left, the next
// InitHeroStat builds new ones for any hero that has stats.
void Select::ClearStatText() {
    for (HeroStat* row : heroStatRows) {
        row->Clear();
    }
    heroStatRows.clear();
    if (heroAbility != nullptr) {
        heroAbility->removeAllItems();
    }
}

// Returns the panel to "nothing selected" and resets the caches, so the next selected hero is
// written in full. It sets every button to Plain, party members included, so it belongs only where
// the party is already empty, as in setEnabled.
void Select::InitUI() {
    for (HeroButton* button : buttons) {
        button->Select(HeroButton::Plain);
    }
    selectedHero = nullptr;
    shownHero = shownGrade = shownWeapon = shownTries = -1;
    shownTap = shownDps = Number(-1);
    ClearStatText();
}

// Handles the taps of the whole panel; events that are not a completed tap are dropped first. What
// n means depends on the type: the grid index for Hero, the slot number from 1 for Slot, and
// unused otherwise.
void Select::ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type,
                            int n) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    GameData& data = Data();
    Document& doc = Doc();
    const Resource::Account* account = data.resourceData.account.get();
    switch (type) {
        case Start: {
            if (owner == nullptr || account == nullptr) {
                return;
            }
            const int max = data.levelData.worldboss_try_max;
            const int price = data.levelData.worldboss_try_price;
            // Free tries come first. Once they are used up, a player short of gems is led to the
            // shop, and one with enough must confirm the price. Only the free start plays the
            // start sound here; both popups fall through to the button sound.
            if (account->daily_worldboss < max) {
                owner->StartWorldboss(party, false);
                doc.PlayEffect(kSoundStart);
                return;
            }
            if (account->cash < price) {
                // Its yes opens the shop's gem page.
                owner->CreatePopupCashShort(nullptr);
            } else {
                // The yes callback runs later, when the panel may have been closed and its party
                // cleared. It therefore holds its own copy of the party and the layer pointer and
                // does not capture this.
                BattleUILayer* battle = owner;
                const Party copy = party;
                owner->CreatePopup(
                    UIPopupCommon::OkCancel,
                    FormatChecked("WorldbossCashConfirm",
                                  doc.getDataDialogString("WorldbossCashConfirm"), {price}),
                    [battle, copy](eng::Widget*, eng::TouchEventType) {
                        battle->StartWorldboss(copy, true);
                    },
                    nullptr);
            }
            doc.PlayEffect(kSoundButton);
            return;
        }
        case Join:
            // Immunity is tested here and not in HeroJoin, so any other path into the party would
            // need the same check. With nothing selected the check is false and the index is -1,
            // which HeroJoin rejects.
            if (CheckWorldbossImmune()) {
                if (owner != nullptr) {
                    owner->CreatePopup(UIPopupCommon::OkOnly, UiText("BannedHero"), nullptr,
                                       nullptr);
                }
            } else {
                HeroJoin(GetSelectHeroIndex());
            }
            doc.PlayEffect(kSoundButton);
            return;
        case Leave:
            HeroNotJoin(selectedHero);
            doc.PlayEffect(kSoundLeave);
            return;
        case StatInfo:
            if (owner != nullptr) {
                owner->CreatePopupHelp(kHelpPartyStats);
            }
            return;
        case HeroStats:
            if (owner != nullptr) {
                owner->CreatePopupHelpWorldboss();
            }
            return;
        case HeroFrame:
        case Weapon:
            if (owner != nullptr && selectedHero != nullptr) {
                owner->CreatePopupCharacter(
                    selectedHero, PopupCharacter::Single, 0,
                    type == HeroFrame ? InnerCharacter::InfoPanel : InnerCharacter::WeaponPanel);
            }
            return;
        case Hero:
            HeroSelect(n);
            doc.PlayEffect(kSoundButton);
            return;
        case Slot:
            // An empty slot yields a null hero, and the pointer overload of HeroNotJoin ignores
            // it.
            HeroNotJoin(FindCharIndexToPlaceIndex(n));
            doc.PlayEffect(kSoundLeave);
            return;
        case Back:
            if (raidPanel != nullptr) {
                raidPanel->ChangeState(BossRaidPanel::Lobby);
            }
            doc.PlayEffect(kSoundButton);
            return;
    }
}

// Tapping the chosen hero again takes the selection back. A party member can be selected too, to
// see its details or remove it, but its button stays InParty, and a second tap does not deselect
// it.
void Select::HeroSelect(int n) {
    if (n < 0 || n >= static_cast<int>(buttons.size())) {
        return;
    }
    HeroButton* button = buttons[n];
    if (button->state == HeroButton::Chosen) {
        button->Select(HeroButton::Plain);
        ChangeHeroPlace(NoSelection);
        selectedHero = nullptr;
        return;
    }
    // Has to come before the new choice is marked, as it would wipe that mark again.
    AllHeroNotSelect();
    if (button->state != HeroButton::InParty) {
        button->Select(HeroButton::Chosen);
    }
    selectedHero = button->hero;
    ChangeHeroPlace(Selected);
    // Must follow Select above, because it reads the button's new state to pick between join and
    // leave.
    InitSelectHero(n);
}

// Shows exactly one of the two buttons: leave for a hero in the party, join for any other.
void Select::InitSelectHero(int n) {
    if (n < 0 || n >= static_cast<int>(buttons.size())) {
        return;
    }
    const HeroButton::HeroButtonState state = buttons[n]->state;
    Show(joinButton, state != HeroButton::InParty);
    Show(leaveButton, state == HeroButton::InParty);
}

// Removes the Chosen mark while keeping InParty, so party members stay dark when the selection
// moves.
void Select::AllHeroNotSelect() {
    for (HeroButton* button : buttons) {
        if (button->state != HeroButton::InParty) {
            button->Select(HeroButton::Plain);
        }
    }
}

// Finds the grid position by comparing record pointers; -1 when nothing is selected.
int Select::GetSelectHeroIndex() const {
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (selectedHero != nullptr && buttons[i]->hero == selectedHero) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The slot number is the map key, counted from 1; a slot without a hero gives null.
Resource::Character* Select::FindCharIndexToPlaceIndex(int slot) const {
    auto it = party.find(slot);
    return it != party.end() ? it->second : nullptr;
}

// Puts a hero into the lowest free slot and updates the button, the party map, GameData and the
// slot picture together. An index out of range or a hero already in the party changes nothing.
void Select::HeroJoin(int n) {
    if (n < 0 || n >= static_cast<int>(buttons.size())) {
        return;
    }
    HeroButton* button = buttons[n];
    if (button->state == HeroButton::InParty) {
        return;
    }
    // Slot numbers start at 1, so 0 can mean "none free". With slots 1 and 3 taken the hero goes
    // to 2: gaps left by a removal are filled first and nobody moves up.
    int free = 0;
    for (int slot = 1; slot <= kSlots; ++slot) {
        if (party.find(slot) == party.end()) {
            free = slot;
            break;
        }
    }
    if (free == 0) {
        return;  // a sixth hero finds no slot
    }
    Resource::Character* hero = button->hero;
    button->Select(HeroButton::InParty);
    party[free] = hero;
    Data().ChangeWorldbossParty(hero, free);
    SlotPanel& slot = slots[free - 1];
    SetIcon(slot.icon, hero->share != nullptr ? hero->share->Icon : "");
    SetStars(slot.stars, hero->grade);
    Show(joinButton, false);
    Show(leaveButton, true);
}

// The reverse of HeroJoin for one slot, also used when the hero's own leave button is tapped.
// GameData is told with the same call and the same hero and slot as on joining.
void Select::HeroNotJoin(int slotNumber) {
    auto it = party.find(slotNumber);
    if (it == party.end()) {
        return;
    }
    Resource::Character* hero = it->second;
    party.erase(it);
    Data().ChangeWorldbossParty(hero, slotNumber);
    // Only keys entered by HeroJoin get this far, so the number lies between 1 and kSlots and the
    // index is in range.
    SlotPanel& slot = slots[slotNumber - 1];
    SetIcon(slot.icon, "");
    SetStars(slot.stars, 0);
    for (HeroButton* button : buttons) {
        if (button->hero != hero) {
            continue;
        }
        // The removed hero need not be the one on display, as a slot can be tapped while another
        // hero is selected. Only the displayed one goes back to Chosen and gets its join button;
        // any other turns Plain and leaves the detail panel as it is.
        if (hero == selectedHero) {
            button->Select(HeroButton::Chosen);
            Show(joinButton, true);
            Show(leaveButton, false);
        } else {
            button->Select(HeroButton::Plain);
        }
    }
}

// Finds the hero's slot and hands over to the slot version. That call erases the entry the loop
// stands on, so the loop must end right after it.
void Select::HeroNotJoin(Resource::Character* hero) {
    if (hero == nullptr) {
        return;
    }
    for (const auto& [slot, member] : party) {
        if (member == hero) {
            HeroNotJoin(slot);
            return;
        }
    }
}

// True when today's boss bars the selected hero from joining. Missing data counts as not barred.
bool Select::CheckWorldbossImmune() const {
    const Share::WorldBossBoss* boss = TodaysBoss();
    if (boss == nullptr || selectedHero == nullptr || selectedHero->share == nullptr) {
        return false;
    }
    const Share::Character* hero = selectedHero->share;
    // Codes 1 and 2 refer to the attack type, 3 to 6 to the class, and neither runs parallel to
    // the hero's numbers: code 1 bars atk_type 1 but code 2 bars atk_type 0, and codes 4, 5 and 6
    // bar classes 3, 1 and 2.
    switch (boss->immune) {
        case 1:
            return hero->atk_type == 1;
        case 2:
            return hero->atk_type == 0;
        case 3:
            return hero->class_ == 0;
        case 4:
            return hero->class_ == 3;
        case 5:
            return hero->class_ == 1;
        case 6:
            return hero->class_ == 2;
        default:
            return false;
    }
}

// The detail panel and the "no hero" panel share the place, so one is hidden whenever the other
// shows.
void Select::ChangeHeroPlace(PlaceState s) {
    Show(selectPanel, s == Selected);
    Show(noSelectPanel, s == NoSelection);
}

// Empties the party on this panel only; setEnabled clears the GameData side. The buttons are reset
// while party still lists their heroes, so clear() has to come after the loop.
void Select::ClearPlaceList() {
    for (const auto& [slotNumber, hero] : party) {
        for (HeroButton* button : buttons) {
            if (button->hero == hero) {
                button->Select(HeroButton::Plain);
            }
        }
    }
    party.clear();
    for (SlotPanel& slot : slots) {
        SetIcon(slot.icon, "");
        SetStars(slot.stars, 0);
    }
}

// Opening starts with no selection and closing drops the party, so a party does not survive
// leaving the panel. GameData's party is removed in both cases, which keeps it equal to the empty
// map here.
void Select::setEnabled(bool on) {
    UIRoot::setEnabled(on);
    if (on) {
        ChangeHeroPlace(NoSelection);
        InitUI();
    } else {
        ClearPlaceList();
    }
    Data().AllRemoveWorldbossParty();
    active = on;
}

// Clears the row and button objects and drops the pointers, so a second call finds nothing to do.
void Select::ClearList() {
    for (HeroButton* button : buttons) {
        button->Clear();
    }
    buttons.clear();
    for (TotalStat* row : totalStatRows) {
        row->Clear();
    }
    totalStatRows.clear();
    ClearStatText();
}

// The lists go first, while the panel's own widgets are still in place; the base then clears the
// panel.
void Select::Clear() {
    ClearList();
    UIRoot::Clear();
}

// ---- WorldBossHeroButton ----

void HeroButton::Init(UILayer* uiLayer, UIRoot* panel, eng::Widget* heroCell,
                      Resource::Character* heroRecord) {
    // No layout name is passed: the button works on a cell of a row that InitCharacters has
    // already put into the list.
    UIRoot::Init(uiLayer, panel);
    hero = heroRecord;
    cell = heroCell;
    icon = Find(cell, "Pos_Img");
    stars = Find(cell, "Star_Panel");
    dark = Find(cell, "Selected_Dark");
    glow = Find(cell, "Img_Glow");
    if (hero != nullptr) {
        SetIcon(icon, hero->share != nullptr ? hero->share->Icon : "");
        SetStars(stars, hero->grade);
    }
    // Hides glow and dark whatever the layout shows by default.
    Select(Plain);
}

// The single place where state changes, so the look cannot drift from it: Chosen glows, InParty is
// dark, Plain has neither.
void HeroButton::Select(HeroButtonState next) {
    state = next;
    Show(glow, state == Chosen);
    Show(dark, state == InParty);
}

void HeroButton::Clear() {
    cell = nullptr;
    UIRoot::Clear();
}

// ---- WorldBossHeroStat ----

eng::Widget* HeroStat::getWidget() {
    return UIRoot::getWidget(Helper().getUIFileName("Menu_World_BossRaid_SelectHero_HeroStat"));
}

void HeroStat::Init(UILayer* uiLayer, UIRoot* parent, eng::Widget* row) {
    UIListRoot::Init(uiLayer, parent, row);
    label = Find<eng::BitmapText>(widget, "Text_Exp");
    data = Find<eng::BitmapText>(widget, "Text_Data");
}

// Caption and value have separate caches, so a reused row rewrites just the part that differs. The
// label's own text is compared as well, which replaces a layout text that does not match the
// cached value.
void HeroStat::Update(int statKind, const std::string& text) {
    UIHelper& h = Helper();
    if (h.UpdateIfChanged(kind, statKind)) {
        UIHelper::SetText(label, Doc().getDataDialogString("CharacterStatExp", kind));
    }
    if (h.UpdateIfChanged(value, text) || (data != nullptr && data->getString() != value)) {
        UIHelper::SetText(data, value);
    }
}

// ---- WorldBossTotalHeroStat ----

eng::Widget* TotalStat::getWidget() {
    return UIRoot::getWidget(Helper().getUIFileName("Menu_World_BossRaid_SelectHero_Stat"));
}

// The caption never changes after this, so only the value needs an Update.
void TotalStat::Init(UILayer* uiLayer, UIRoot* parent, eng::Widget* row, const std::string& text) {
    UIListRoot::Init(uiLayer, parent, row);
    Helper().SetChildText(widget, "Text_Exp", text);
    data = Find<eng::BitmapText>(widget, "Text_Data");
}

void TotalStat::Update(const std::string& text) {
    if (Helper().UpdateIfChanged(value, text) || (data != nullptr && data->getString() != value)) {
        UIHelper::SetText(data, value);
    }
}

// ---- WorldBossHelpPopup ----

void HelpPopup::Init(UILayer* uiLayer, HelpType) {
    // The HelpType argument is ignored, as this popup has a single content. Both pages are filled
    // here, and the tabs merely switch which one is visible.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr,
                      Helper().getUIFileName("Menu_World_BossRaid_Main_HeroStatHelp"));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    Document& doc = Doc();
    // Children are looked up in the inner panel if there is one, otherwise in the whole widget.
    eng::Widget* body = panel != nullptr ? panel : widget;
    backButton = Find<eng::Button>(body, "Btn_Back");
    basicPanel = Find(body, "Pnl_Basic");
    statsPanel = Find(body, "Pnl_Stats");
    // Keyed Basic (0) and Stats (1).
    const char* const panelTabs[] = {"CheckBox_Basic", "CheckBox_Stats"};
    AddCheckBoxes(tabs, body, panelTabs);
    tabs.Init([this](int t) { GroupCallback(t); });
    auto* statsList = Find<eng::ListView>(statsPanel, "ListView");
    eng::Widget* templ = statsList != nullptr ? HelpRow::getWidget() : nullptr;
    const auto& grades = Data().shareData.worldbossMasteryGrades;
    // Walks the keys from 0 up to the table's size, which gives the rows a fixed order by mastery
    // type. Keys that are not in the table are passed over.
    for (int type = 0; templ != nullptr && type < static_cast<int>(grades.size()); ++type) {
        if (grades.find(type) == grades.end()) {
            continue;
        }
        eng::Widget* clone = templ->clone();
        auto* row = new HelpRow();
        if (!row->Init(uiLayer, this, clone, type)) {
            // Outside the known mastery types: no help row.
            row->Clear();
            continue;
        }
        statsList->pushBackItem(clone);
        rows.push_back(row);
    }
    h.SetChildText(body, "Txt_Help", UiText("HeroStatHelp"));
    h.SetChildText(body, "Txt_Basic", UiText("BasicInfo"));
    h.SetChildText(body, "Txt_Stats", UiText("StatGradeValue"));
    h.SetChildText(statsPanel, "Txt_Grade", UiText("Grade"));
    h.SetChildText(statsPanel, "Txt_Ability", UiText("Ability"));
    if (auto* basicList = Find<eng::ListView>(basicPanel, "ListView")) {
        UIHelper::SetText(dynamic_cast<eng::BitmapText*>(basicList->getItem(0)),
                          doc.getDataHelpUIText(kHelpBasic));
    }
    OpenAction(OpenActionType::Bounce);
    doc.PlayEffect(kSoundPopupOpen);
    // Called directly and not through GroupCallback, so the button sound does not play on top of
    // the opening sound.
    ChangePanelState(Basic);
    if (backButton != nullptr) {
        backButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, PopupHelp::Back);
        });
    }
}

void HelpPopup::ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType button) {
    if (!UIHelper::IsTap(sender, event) || button != PopupHelp::Back) {
        return;
    }
    // Copied before Close, so resetting the flag in the layer does not depend on the popup's
    // fields afterwards.
    BattleUILayer* battle = owner;
    Close(CloseActionType::Fade);
    ClearList();
    if (battle != nullptr) {
        battle->SetPopupChecker(kFlag, false);
    }
    Doc().PlayEffect(kSoundButton);
}

// Sets the check box too, so tab and page agree even when the change comes from code, as it does
// in Init.
void HelpPopup::ChangePanelState(PanelType p) {
    panelState = p;
    Show(basicPanel, p == Basic);
    Show(statsPanel, p == Stats);
    tabs.Check(p);
}

// Any index other than Stats leads to the basic page.
void HelpPopup::GroupCallback(int index) {
    ChangePanelState(index == Stats ? Stats : Basic);
    Doc().PlayEffect(kSoundButton);
}

// Runs on the back button and again from Clear; emptying rows makes the second run do nothing.
void HelpPopup::ClearList() {
    for (HelpRow* row : rows) {
        row->Clear();
    }
    rows.clear();
}

void HelpPopup::Clear() {
    ClearList();
    PopupHelp::Clear();
}

// ---- WorldBossHelpPopupStatList ----

eng::Widget* HelpRow::getWidget() {
    return UIRoot::getWidget(
        Helper().getUIFileName("Menu_World_BossRaid_SelectHero_HeroStatHelp_StatList"));
}

// Turns a raw grade into its display text. Type 3 with 25 gives 25 / 10 and prints "x2.5"; type 10
// with 50 gives 50 / 100 and prints "0.50%". A type outside the table gives an empty text.
std::string HelpRow::ValueText(int type, float grade) {
    if (type < 0 || type >= kMasteryTypes) {
        return "";
    }
    const HelpColumn& column = kHelpColumns[type];
    return Printf(column.format, grade / column.divisor);
}

// Returns false when the row cannot be filled; the caller then clears it and does not add its
// widget to the list. The base Init runs before any check because it provides the widget tested
// below.
bool HelpRow::Init(UILayer* uiLayer, UIRoot* popup, eng::Widget* row, int masteryType) {
    type = masteryType;
    UIListRoot::Init(uiLayer, popup, row);
    const Share::WorldBossMasteryGrade* record = Data().getWorldbossMasteryGradeData(type);
    // The range test must stay ahead of the kHelpColumns lookup below, since the game data may
    // hold a type the table does not know.
    if (widget == nullptr || record == nullptr || type < 0 || type >= kMasteryTypes) {
        return false;
    }
    UIHelper& h = Helper();
    h.SetChildText(widget, "Txt_StatName",
                   Doc().getDataDialogString("CharacterStatExp", kHelpColumns[type].label));
    const float grades[] = {record->grade1, record->grade2, record->grade3, record->grade4,
                            record->grade5};
    for (int g = 0; g < 5; ++g) {
        h.SetChildText(widget, "Txt_Value" + std::to_string(g + 1), ValueText(type, grades[g]));
    }
    return true;
}
