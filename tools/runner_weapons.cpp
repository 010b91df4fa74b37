// The runner's "weapons" step, played as a person would through the bottom
// menu: the hero page, the shown hero's weapon tab, the first listed free
// weapon equipped on that hero by its row's "Btn_Equip", then the weapon
// page, which must show that weapon held with its holder's icon, and the
// menu closed by the page's "Btn_Exit". Each action prints a "weapons: ..."
// line.
#include <memory>
#include <string>

#include "app/network.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_weapon.h"
#include "core/game_data.h"
#include "engine/director.h"
#include "engine/scroll_view.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "tools/runner_walk.h"

namespace runner {
namespace {

using Menu = BattleUILayer::MainMenu;
using WeaponPage = BattleUILayer::MenuWeapon;

// Frames a phase may wait for what it expects (60 s).
constexpr uint64_t kPhaseFrames = 1800;

// A null from FindShown and a node that is not a BitmapText both give an empty string. The callers
// then look for an owned record with that empty name and quote it in their failure line.
std::string LabelText(eng::Node* root, const std::string& name) {
    auto* label = dynamic_cast<eng::BitmapText*>(FindShown(root, name));
    return label != nullptr ? label->getString() : std::string();
}

// A state machine advanced by repeated calls of Poll: a phase checks what the previous tap should
// have brought up, makes the next tap and hands over through Next(). The hero and weapon picked in
// the early phases are the ones the later phases check against.
class WeaponsStep : public MenuPageStep {
public:
    WeaponsStep() : MenuPageStep("weapons", "CheckBox_Hero") {}

    Progress Poll(StepSession& session) override;

private:
    // A phase is named for what it expects to find, not for the tap it makes: kWeaponTab is
    // entered after the tap on "CheckBox_Equ" and checks the tab which that tap opened.
    enum class Phase { kWalk, kHeroOpen, kWeaponTab, kEquip, kWeaponPage, kShown, kExit };

    // Marks the clock anew with the change, so that Waited() and the kPhaseFrames limit count from
    // the start of the new phase and not from an earlier one.
    void Next(Phase phase) {
        phase_ = phase;
        Mark();
    }
    // The first row of the weapon tab whose weapon no hero holds, or null.
    eng::Widget* FirstFreeRow(eng::Node* tab) const;

    Phase phase_ = Phase::kWalk;
    // Both point at records in GameData's owned lists and are compared by address later, with
    // equippedHero and with the weapon page's selection. A copy of a record would not match.
    const Resource::Character* hero_ = nullptr;
    const Resource::Weapon* weapon_ = nullptr;
};

// Judges a row by its button: the weapon counts as free when "Btn_Equip" is found with an "Equip"
// node inside it. No list and no such row both give null, which the caller reports as no free
// weapon.
eng::Widget* WeaponsStep::FirstFreeRow(eng::Node* tab) const {
    auto* list = dynamic_cast<eng::ListView*>(FindShown(tab, "ListView"));
    if (list == nullptr) {
        return nullptr;
    }
    for (eng::Widget* row : list->getItems()) {
        eng::Widget* button = FindShown(row, "Btn_Equip");
        if (button != nullptr && FindShown(button, "Equip") != nullptr) {
            return row;
        }
    }
    return nullptr;
}

Step::Progress WeaponsStep::Poll(StepSession& session) {
    eng::Director& director = eng::Director::Instance();
    if (director.isInTransition()) {
        return Progress::kRunning;
    }
    BattleUILayer* layer = MenuLayer();
    if (layer == nullptr) {
        // A missing layer is waited for until the walk has begun; after that it means the battle
        // was lost under the step.
        if (!Walking()) {
            return Progress::kRunning;
        }
        session.Line("weapons: the battle is gone");
        return Progress::kFailed;
    }
    waiting_ = AnswerPending(layer);
    // The mark is tested first because the clock has no start before the first Mark(). Frame 1800
    // of a phase still waits and frame 1801 fails.
    if (clock_.Marked() && clock_.Frames() > kPhaseFrames) {
        session.Line("weapons: waited too long");
        return Progress::kFailed;
    }
    Menu* menu = layer->getMainMenu();
    BattleUILayer::MenuRoot* page = menu->getOpenPage();
    GameData& data = *GameData::getInstance();
    switch (phase_) {
        case Phase::kWalk:
            // The walk must not begin while the layer refuses touches or an answer is pending.
            // Once it has begun, WalkToPage decides when to go on.
            if (!Walking() && (!layer->isTouchEnabled() || waiting_)) {
                return Progress::kRunning;
            }
            if (const Progress walk = WalkToPage(session, layer); walk != Progress::kDone) {
                return walk;
            }
            // Set directly, without Next(), because the next case runs in this same poll. It uses
            // the page read before WalkToPage ran, so that page must already have been open by
            // then.
            phase_ = Phase::kHeroOpen;
            [[fallthrough]];
        case Phase::kHeroOpen: {
            eng::Widget* detail = page != nullptr ? FindShown(page->widget, "Hero_In") : nullptr;
            if (detail == nullptr) {
                session.Line("weapons: the hero tab opened no hero detail");
                return Progress::kFailed;
            }
            const std::string name = LabelText(detail, "Txt_Hero_Name");
            // The page gives just the displayed name, so the record is found by comparing names.
            // The loop does not stop at a match: of two heroes with the same name the later one is
            // kept.
            for (const Resource::Character* hero : data.resourceData.ownedHeroes) {
                if (hero != nullptr && hero->share != nullptr && hero->share->name == name) {
                    hero_ = hero;
                }
            }
            if (hero_ == nullptr) {
                session.Line("weapons: the hero page shows no owned hero (\"" + name + "\")");
                return Progress::kFailed;
            }
            session.Line("weapons: hero page open on " + name + " (hero " +
                         std::to_string(hero_->share_character_index) + ")");
            if (!TapNamed(session, detail, "CheckBox_Equ")) {
                return Progress::kFailed;
            }
            Next(Phase::kWeaponTab);
            return Progress::kRunning;
        }
        case Phase::kWeaponTab: {
            if (!Waited(kSlideFrames)) {
                return Progress::kRunning;
            }
            eng::Widget* tab = page != nullptr ? FindShown(page->widget, "HeroIn_Weapon") : nullptr;
            eng::Widget* row = tab != nullptr ? FirstFreeRow(tab) : nullptr;
            if (row == nullptr) {
                session.Line("weapons: the weapon tab lists no free weapon");
                return Progress::kFailed;
            }
            const std::string name = LabelText(row, "Txt_Equip_Name");
            for (const Resource::Weapon* weapon : data.resourceData.ownedWeapons) {
                if (weapon != nullptr && weapon->share != nullptr && weapon->share->name == name) {
                    weapon_ = weapon;
                }
            }
            if (weapon_ == nullptr) {
                session.Line("weapons: the free row names no owned weapon (\"" + name + "\")");
                return Progress::kFailed;
            }
            session.Line("weapons: weapon tab lists " + name + " (weapon " +
                         std::to_string(weapon_->share_weapon_index) + ") free; equips it on " +
                         hero_->share->name);
            if (!TapNamed(session, row, "Btn_Equip")) {
                return Progress::kFailed;
            }
            Next(Phase::kEquip);
            return Progress::kRunning;
        }
        case Phase::kEquip: {
            // the equip's request answered before the next page
            const Network* net = Network::getInstance();
            // Replaces the value from AnswerPending with the state of the network itself: a
            // request still queued or one in progress holds the step, since the holder is checked
            // right after.
            waiting_ = !net->getQueue().empty() || net->getCurrentRequest() != nullptr;
            if (waiting_ || !Waited(kSlideFrames)) {
                return Progress::kRunning;
            }
            if (weapon_->equippedHero != hero_) {
                session.Line("weapons: the weapon is not held by the hero after the tap");
                return Progress::kFailed;
            }
            session.Line("weapons: " + weapon_->share->name + " held by " + hero_->share->name);
            // Searched from the layer's root because this tab belongs to the bottom menu and not
            // to the open hero page.
            if (!TapNamed(session, layer->getRootWidget(), "CheckBox_Equip")) {
                return Progress::kFailed;
            }
            Next(Phase::kWeaponPage);
            return Progress::kRunning;
        }
        case Phase::kWeaponPage: {
            if (waiting_ || !Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            // The cast gives null both for no open page and for a page of another type, so one
            // check covers the two.
            auto* weapons = dynamic_cast<WeaponPage*>(page);
            if (weapons == nullptr) {
                session.Line("weapons: the weapon tab opened no weapon page");
                return Progress::kFailed;
            }
            if (weapons->getSelected() != weapon_) {
                const auto& listed = weapons->getListed();
                // Row k is taken to show listed[k]. Both sizes bound the loop, so with 12 weapons
                // and 10 rows it ends at k = 9. If nothing matches, no card is tapped and kShown
                // fails on the selection.
                for (size_t k = 0; k < listed.size() && k < weapons->rows.size(); ++k) {
                    if (listed[k] == weapon_) {
                        session.Line("player: taps the card of " + weapon_->share->name);
                        eng::TapWidget(weapons->rows[k]->widget);
                    }
                }
            }
            Next(Phase::kShown);
            return Progress::kRunning;
        }
        case Phase::kShown: {
            if (!Waited(kSlideFrames)) {
                return Progress::kRunning;
            }
            auto* weapons = dynamic_cast<WeaponPage*>(page);
            if (weapons == nullptr || weapons->getSelected() != weapon_) {
                session.Line("weapons: the weapon page does not show the weapon");
                return Progress::kFailed;
            }
            // Three signs must agree that the weapon is held: "UnEquip" is found, its "Img_Pos"
            // has a child, which is the holder's icon, and no "Equip" is found on the page.
            eng::Widget* held = FindShown(weapons->widget, "UnEquip");
            eng::Widget* icon = held != nullptr ? FindShown(held, "Img_Pos") : nullptr;
            if (icon == nullptr || icon->getChildrenCount() == 0 ||
                FindShown(weapons->widget, "Equip") != nullptr) {
                session.Line("weapons: the weapon page shows the weapon free");
                return Progress::kFailed;
            }
            session.Line("weapons: weapon page shows " + weapon_->share->name +
                         " held, with the icon of " + hero_->share->name + " (" +
                         hero_->share->Icon + ")");
            if (!TapNamed(session, weapons->widget, "Btn_Exit")) {
                return Progress::kFailed;
            }
            Next(Phase::kExit);
            return Progress::kRunning;
        }
        case Phase::kExit:
            if (!Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            if (menu->isSlidOpen()) {
                session.Line("weapons: the menu is still open");
                return Progress::kFailed;
            }
            session.Line("weapons: menu closed");
            return Progress::kDone;
    }
    return Progress::kRunning;
}

}  // namespace

std::unique_ptr<Step> MakeWeaponsStep() {
    return std::make_unique<WeaponsStep>();
}

}  // namespace runner
