// The runner's "raid" step, played as a person would through the world map:
// the bottom menu slid open, page 0, the raid panel ("Btn_BossRaid"; a
// waiting reward of yesterday is taken by its confirm), the nickname "Brack"
// typed into the nickname popup, the party selection with its first hero
// joined, and "Btn_StartBattle" (a free try). The raid is then played with
// three fingers ten times a second until its result, whose lobby button
// leads back to the battle and its raid lobby; the step prints the boss,
// each shield's end, the totals, the ranking, today's record and row 1 of
// today's ranking. At a closed hour the lobby refuses the party selection
// ("TodayRaidClose"): the step says so and goes on without a fight.
#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_world.h"
#include "battle_ui/raid_lobby.h"
#include "battle_ui/raid_party.h"
#include "battle_ui/raid_popups.h"
#include "battle_ui/world_popups.h"
#include "core/game_data.h"
#include "core/resource_records.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "engine/widgets.h"
#include "play/battle_scene.h"
#include "play/world_boss_scene.h"
#include "play/world_boss_ui_layer.h"
#include "tools/runner_walk.h"
#include "ui/common_popups.h"

namespace runner {
namespace {

using World = BattleUILayer::MenuWorldMap;
using Raid = World::BossRaidPanel;
using Lobby = Raid::WorldBossMainPanel;
using Menu = BattleUILayer::MainMenu;

// The popup's field receives exactly this text, and the printed line quotes it.
constexpr const char* kNickName = "Brack";
// Where the fingers go: over the boss, clear of the HUD's buttons.
const eng::Vec2 kFingers[] = {{600.0f, 360.0f}, {640.0f, 400.0f}, {680.0f, 340.0f}};
// Touch ids count up from here, one per entry of kFingers: 11, 12 and 13.
constexpr int kFirstFinger = 11;

// Takes over the whole Poll and uses the base's walk only for the first phase, because the step
// leaves the battle scene for the raid scene and comes back. No widget or scene pointer is kept
// between polls; only the phase, the tap counter and the shield's last state are.
class RaidStep : public MenuPageStep {
public:
    RaidStep() : MenuPageStep("raid", "CheckBox_Worldmap") {}

    Progress Poll(StepSession& session) override;

private:
    // Walk to Joined play on the battle's menu, Starting to Leaving span the raid scene, and
    // BackInLobby is on the menu again. A new phase that runs in the raid scene must also join
    // inRaid in Poll, or the missing battle layer is taken for an error or waited on.
    enum class Phase {
        Walk,
        WorldOpen,
        RaidTab,
        Lobby,
        Closed,
        NickName,
        Named,
        Party,
        HeroChosen,
        Joined,
        Starting,
        Raid,
        Fight,
        Result,
        Leaving,
        BackInLobby,
    };

    static World* Page(BattleUILayer* layer);
    static Lobby* LobbyOf(World* page);
    void Tap();
    void WatchShield(StepSession& session, const WorldBossScene* raid);
    // The first entries of today's record and ranking.
    static void PrintRecord(StepSession& session);

    Phase phase_ = Phase::Walk;
    // Counts the calls of Tap, not the polls, so it runs only while the fight does.
    uint64_t frame_ = 0;
    // Starts at the waiting state, so a fight that begins without a shield prints nothing.
    int lastShield_ = WorldBossScene::SheildWaiting;
    // Broken and timed-out shields count alike, and the total numbers the line printed at each
    // end.
    int shieldsEnded_ = 0;
};

// Null covers three cases at once: no layer, no open page, or an open page of another type, where
// the cast fails.
World* RaidStep::Page(BattleUILayer* layer) {
    return layer != nullptr ? dynamic_cast<World*>(layer->getMainMenu()->getOpenPage()) : nullptr;
}

// A lobby that is not null proves that the page and its raid panel exist too. Poll relies on this
// when it tests only the lobby before using the page.
Lobby* RaidStep::LobbyOf(World* page) {
    return page != nullptr && page->raidPanel != nullptr ? page->raidPanel->mainPanel : nullptr;
}

// The two lines are independent: a missing account or an empty ranking leaves out its own line and
// is no failure.
void RaidStep::PrintRecord(StepSession& session) {
    GameData* gd = GameData::getInstance();
    const Resource::Account* account = gd->resourceData.account.get();
    if (account != nullptr) {
        session.Line("raid: today's record " + account->rankingDamage.getString() + ", " +
                     std::to_string(account->daily_worldboss) + " tries, place " +
                     std::to_string(account->ranking));
    }
    // Looked up with find because operator[] would add an empty row 1 to the game's own ranking.
    auto first = gd->todayRanker.find(1);
    if (first != gd->todayRanker.end() && first->second != nullptr) {
        session.Line("raid: today's row 1 \"" + first->second->nickname + "\", damage " +
                     first->second->damage.getString() + ", " +
                     std::to_string(first->second->try_count) + " tries");
    }
}

// Each phase waits for its screen, checks it, gives one input and hands over to the next phase.
// Phases that wait on frames need a Mark at the hand-over; those that wait on a scene do without.
Step::Progress RaidStep::Poll(StepSession& session) {
    Document* doc = Document::doc;
    eng::Director& director = eng::Director::Instance();
    if (doc == nullptr || director.isInTransition()) {
        return Progress::kRunning;
    }
    // In these phases the battle's menu layer is not looked up, so layer, page and lobby below are
    // all null and their cases must not use them.
    const bool inRaid = phase_ == Phase::Raid || phase_ == Phase::Fight ||
                        phase_ == Phase::Result || phase_ == Phase::Starting ||
                        phase_ == Phase::Leaving;
    BattleUILayer* layer = inRaid ? nullptr : MenuLayer();
    if (!inRaid && layer == nullptr) {
        // A missing layer is an error only while Walking() holds. After the return from the raid
        // it just means that the battle's screen is not up yet.
        if (!Walking() || phase_ == Phase::BackInLobby) {
            return Progress::kRunning;
        }
        session.Line("raid: the battle is gone");
        return Progress::kFailed;
    }
    // Looked up again on every poll, since a tap or an answer may have closed the page or rebuilt
    // its panels since the last one.
    World* page = Page(layer);
    Lobby* lobby = LobbyOf(page);
    switch (phase_) {
        case Phase::Walk:
            // Running and failed are passed straight on. Only a finished walk goes further, and it
            // falls into the next case within the same poll.
            if (const Progress walk = WalkToPage(session, layer); walk != Progress::kDone) {
                return walk;
            }
            phase_ = Phase::WorldOpen;
            [[fallthrough]];
        case Phase::WorldOpen:
            if (Waiting(layer) || !Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            if (page == nullptr || page->widget == nullptr) {
                session.Line("raid: the world map tab opened no world map");
                return Progress::kFailed;
            }
            // A world stage left the map on its stage panel: back to the
            // mode select, the stage popup first.
            if (page->getPopupWorld() != nullptr) {
                if (!TapNamed(session, page->getPopupWorld()->widget, "Btn_Exit")) {
                    return Progress::kFailed;
                }
                // The phase stays the same and only the wait restarts, so the next poll looks at
                // the map afresh. A stage popup over a stage panel is thus undone in two rounds
                // before Btn_BossRaid is tapped in a third.
                Mark();
                return Progress::kRunning;
            }
            if (page->getMenuState() == World::Stage && page->stagePanel != nullptr) {
                if (!TapNamed(session, page->stagePanel->widget, "Btn_Back")) {
                    return Progress::kFailed;
                }
                Mark();
                return Progress::kRunning;
            }
            if (!TapNamed(session, page->widget, "Btn_BossRaid")) {
                return Progress::kFailed;
            }
            phase_ = Phase::RaidTab;
            Mark();
            return Progress::kRunning;
        case Phase::RaidTab: {
            if (Waiting(layer) || !Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            // Comes before the lobby check and also stays in this phase: after the confirm the
            // next round finds no reward and goes on to the lobby.
            if (auto* reward = layer->popupWorldbossYesterdayResult) {
                session.Line("raid: yesterday's reward shows");
                if (!TapNamed(session, reward->widget, "Btn_Confirm")) {
                    return Progress::kFailed;
                }
                Mark();
                return Progress::kRunning;
            }
            if (lobby == nullptr || page->getMenuState() != World::BossRaid) {
                session.Line("raid: Btn_BossRaid opened no raid lobby");
                return Progress::kFailed;
            }
            // A day without a boss record prints as boss 0 and does not stop the step.
            const Share::WorldBossBoss* boss = lobby->boss;
            session.Line("raid: lobby open, boss " +
                         std::to_string(boss != nullptr ? boss->index : 0) + ", " +
                         std::to_string(Lobby::SecondsLeft()) + " s left in the day, " +
                         (Lobby::IsOpen() ? "open" : "closed"));
            // No Mark is needed, as the lobby was just found open and the next phase acts at once.
            phase_ = Phase::Lobby;
            return Progress::kRunning;
        }
        case Phase::Lobby:
            // The button is tapped at a closed hour too, because the refusal it brings up is what
            // the next phase checks.
            if (!Lobby::IsOpen()) {
                if (!TapNamed(session, lobby->widget, "Btn_SelectHero")) {
                    return Progress::kFailed;
                }
                phase_ = Phase::Closed;
                Mark();
                return Progress::kRunning;
            }
            if (!TapNamed(session, lobby->widget, "Btn_MyNickName")) {
                return Progress::kFailed;
            }
            phase_ = Phase::NickName;
            Mark();
            return Progress::kRunning;
        case Phase::Closed: {
            if (!Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            UIPopupCommon* dialog = layer->getCommonPopup();
            // The expected text comes from the game's own string table, so the comparison holds in
            // whatever language is loaded. Another dialog in its place counts as a failure.
            const std::string closedText = doc->getDataUiString("TodayRaidClose");
            if (dialog == nullptr || dialog->content == nullptr ||
                dialog->content->getString() != closedText) {
                session.Line("raid: the closed raid showed no TodayRaidClose dialog");
                return Progress::kFailed;
            }
            session.Line("raid: the raid is closed now (\"" + closedText + "\"), no fight");
            session.Line("player: taps Btn_Ok");
            eng::TapWidget(dialog->okButton);
            return Progress::kDone;
        }
        case Phase::NickName: {
            if (!Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            auto* popup = layer->popupWorldbossNickName;
            if (popup == nullptr || popup->field == nullptr) {
                session.Line("raid: Btn_MyNickName opened no nickname popup");
                return Progress::kFailed;
            }
            session.Line("player: taps TextField_24 and types \"" + std::string(kNickName) + "\"");
            // The order matters: the field is tapped before the text goes in, and Btn_Ok comes
            // last so that it confirms the full name.
            eng::TapWidget(popup->field);
            popup->field->insertText(kNickName);
            if (!TapNamed(session, popup->widget, "Btn_Ok")) {
                return Progress::kFailed;
            }
            phase_ = Phase::Named;
            Mark();
            return Progress::kRunning;
        }
        case Phase::Named:
            if (Waiting(layer) || !Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            // Read from the player's data and not from the popup, so the line shows the name the
            // game holds after the wait.
            session.Line("raid: nickname now \"" +
                         GameData::getInstance()->resourceData.account->nick_name + "\"");
            if (!TapNamed(session, lobby->widget, "Btn_SelectHero")) {
                return Progress::kFailed;
            }
            phase_ = Phase::Party;
            Mark();
            return Progress::kRunning;
        case Phase::Party: {
            if (!Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            Raid::WorldBossSelectPanel* select = page->raidPanel->selectPanel;
            // The list must not be empty, because the first button is tapped below without another
            // check.
            if (page->raidPanel->getState() != Raid::PartySelection || select == nullptr ||
                select->buttons.empty()) {
                session.Line("raid: Btn_SelectHero opened no party selection with heroes");
                return Progress::kFailed;
            }
            session.Line("raid: party selection with " + std::to_string(select->buttons.size()) +
                         " heroes");
            session.Line("player: taps Frame_Hero_1");
            // Index 0 is the cell that the printed line calls Frame_Hero_1: the names count from
            // 1, the list from 0.
            eng::TapWidget(select->buttons[0]->cell);
            phase_ = Phase::HeroChosen;
            Mark();
            return Progress::kRunning;
        }
        case Phase::HeroChosen: {
            if (!Waited(kSlideFrames)) {
                return Progress::kRunning;
            }
            Raid::WorldBossSelectPanel* select = page->raidPanel->selectPanel;
            // The lobby has a button of the same name. Searching under the hero panel gets the one
            // that joins the chosen hero.
            if (!TapNamed(session, select->selectPanel, "Btn_SelectHero")) {
                return Progress::kFailed;
            }
            phase_ = Phase::Joined;
            Mark();
            return Progress::kRunning;
        }
        case Phase::Joined: {
            if (!Waited(kSlideFrames)) {
                return Progress::kRunning;
            }
            Raid::WorldBossSelectPanel* select = page->raidPanel->selectPanel;
            // Printed before the start button is tapped, so the tries shown do not yet include
            // this fight.
            session.Line(
                "raid: party of " + std::to_string(select->getParty().size()) +
                ", free tries used " +
                std::to_string(GameData::getInstance()->resourceData.account->daily_worldboss));
            // The party is tested first, so with nobody joined the start button is not tapped at
            // all.
            if (select->getParty().empty() ||
                !TapNamed(session, select->widget, "Btn_StartBattle")) {
                return Progress::kFailed;
            }
            phase_ = Phase::Starting;
            return Progress::kRunning;
        }
        case Phase::Starting:
            // There is no frame limit here: the phase lasts until the raid scene exists, and
            // transitions are already held off at the top of Poll.
            if (doc->getWorldbossScene() != nullptr) {
                phase_ = Phase::Raid;
            }
            return Progress::kRunning;
        case Phase::Raid: {
            WorldBossScene* raid = doc->getWorldbossScene();
            if (raid == nullptr) {
                session.Line("raid: the raid scene is gone");
                return Progress::kFailed;
            }
            const Share::WorldBossBoss* boss = raid->bossData;
            // The fight's terms are printed in a poll of their own, before the first tap can
            // change anything.
            session.Line("raid: boss " + std::to_string(boss != nullptr ? boss->index : 0) +
                         " (weak point " + std::to_string(boss != nullptr ? boss->weakpoint : 0) +
                         "), " + std::to_string(raid->party.size()) + " heroes, " +
                         std::to_string(raid->shieldTouches) + " taps break a shield");
            phase_ = Phase::Fight;
            return Progress::kRunning;
        }
        case Phase::Fight: {
            WorldBossScene* raid = doc->getWorldbossScene();
            if (raid == nullptr) {
                session.Line("raid: the raid scene is gone");
                return Progress::kFailed;
            }
            // Runs before the result test, so a shield that ends together with the fight still
            // gets its line.
            WatchShield(session, raid);
            // Both are required: the state alone may change before the popup is up, and the next
            // phase looks for its button in that popup.
            if (raid->state == WorldBossScene::StateResult &&
                raid->uiLayer->popups.count(WorldBossUILayer::PopupResult) != 0) {
                const Resource::Account* account =
                    GameData::getInstance()->resourceData.account.get();
                session.Line("raid: total " + raid->totalDamage.getString() + " (taps " +
                             raid->touchDamage.getString() + ", heroes " +
                             raid->dpsDamage.getString() + "), " +
                             std::to_string(raid->comboCount) + " hits");
                if (account != nullptr) {
                    session.Line("raid: ranking " + std::to_string(account->ranking) +
                                 ", today's damage " + account->rankingDamage.getString());
                }
                phase_ = Phase::Result;
                return Progress::kRunning;
            }
            // In the other states the fingers stay off the screen and the step only watches.
            if (raid->state == WorldBossScene::StateFight) {
                Tap();
            }
            return Progress::kRunning;
        }
        case Phase::Result: {
            WorldBossScene* raid = doc->getWorldbossScene();
            if (raid == nullptr) {
                session.Line("raid: the raid scene is gone");
                return Progress::kFailed;
            }
            auto it = raid->uiLayer->popups.find(WorldBossUILayer::PopupResult);
            eng::Widget* button = it != raid->uiLayer->popups.end()
                                      ? FindShown(it->second->widget, "Btn_GotoLobby")
                                      : nullptr;
            // A button that is missing or not yet bright is no failure; the step looks again on
            // the next poll and taps once it can be pressed.
            if (button != nullptr && button->isBright()) {
                session.Line("player: taps Btn_GotoLobby");
                eng::TapWidget(button);
                phase_ = Phase::Leaving;
            }
            return Progress::kRunning;
        }
        case Phase::Leaving:
            // The local layer is null in this phase, so the menu layer is asked for directly. The
            // mark then gives the lobby its time from the moment the battle is back.
            if (doc->getCurrentSceneType() == SceneType::Battle && MenuLayer() != nullptr) {
                session.Line("raid: back in the battle");
                phase_ = Phase::BackInLobby;
                Mark();
            }
            return Progress::kRunning;
        case Phase::BackInLobby:
            if (Waiting(layer) || !Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            // Being back on the map is not enough: the map must be on the raid and the raid panel
            // on its lobby, not on the party selection it was left from.
            if (lobby == nullptr || page->getMenuState() != World::BossRaid ||
                page->raidPanel->getState() != Raid::Lobby) {
                session.Line("raid: the battle came back without its raid lobby");
                return Progress::kFailed;
            }
            session.Line("raid: the lobby shows again, on tab " +
                         std::to_string(lobby->getRankType()));
            PrintRecord(session);
            return Progress::kDone;
    }
    return Progress::kRunning;
}

// Called once per poll of the fight and taps on every kTapFrames-th call, starting with the very
// first, where the counter is 0.
void RaidStep::Tap() {
    // The counter moves on skipped calls too; otherwise it would stick at 1 and no second tap
    // would follow.
    if (frame_++ % kTapFrames != 0) {
        return;
    }
    std::vector<eng::TouchPoint> points;
    // Pairs each id with its place, so i = 2 is finger 13 at (680, 340). The bound has to match
    // the number of entries in kFingers.
    for (int i = 0; i < 3; ++i) {
        points.push_back(eng::TouchPoint{kFirstFinger + i, kFingers[i]});
    }
    eng::InputDispatcher& input = eng::InputDispatcher::Instance();
    // Both calls get the same points, so each finger goes down and up on one spot within a single
    // call: a tap, with no movement and no finger left down.
    input.touchesBegan(points);
    input.touchesEnded(points);
}

// Prints on a change of state only. It is called on each poll, so without the comparison one
// shield would fill the output with repeats.
void RaidStep::WatchShield(StepSession& session, const WorldBossScene* raid) {
    int now = raid->shieldState;
    if (now == lastShield_) {
        return;
    }
    // The number of a rising shield comes from the scene, while that of an ending one is this
    // step's own count.
    if (now == WorldBossScene::SheildUp) {
        session.Line("raid: shield " + std::to_string(raid->shieldCount) + " up");
    } else if (now == WorldBossScene::SheildBroken || now == WorldBossScene::SheildTimedOut) {
        ++shieldsEnded_;
        session.Line("raid: shield " + std::to_string(shieldsEnded_) +
                     (now == WorldBossScene::SheildBroken ? " broken" : " timed out"));
    }
    // Stored for states that print nothing as well. Otherwise a change back to waiting would be
    // missed, and a shield that ends the same way as the one before could pass as no change.
    lastShield_ = now;
}

}  // namespace

std::unique_ptr<Step> MakeRaidStep() {
    return std::make_unique<RaidStep>();
}

}  // namespace runner
