// The runner's "battle" step: past the title into the battle (a first run
// watches the prologue), then the battle for the session's play seconds of
// game time, played as a person would: the monster tapped 10 times a second,
// the coins' landing band swiped once a second, every fairy tapped, and
// auto-move switched on at the start and after each boss timeout. It prints
// each stage clear, boss fight, boss timeout and goblin, what the battle asks
// of its interface layer, a tally every 10 game seconds and a summary; when
// the play time is over it waits for the server's answers. A popup over the
// battle that it cannot answer fails the step.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "app/document.h"
#include "app/network.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hud_stage.h"
#include "core/game_data.h"
#include "core/resource_records.h"
#include "core/share_records.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "play/base_monster.h"
#include "play/base_scene.h"
#include "play/battle_coin.h"
#include "play/battle_scene.h"
#include "play/fairy.h"
#include "tools/runner_steps.h"
#include "ui/common_popups.h"

namespace runner {
namespace {

// Frames between two swipes over the coins' landing band (one a second).
constexpr uint64_t kSwipeFrames = 30;
// Game seconds between two tallies.
constexpr double kTallySeconds = 10.0;
// Where coins land, relative to the data position "Battle_Coin": x within
// +-200, y from -100 to -71. The swipe runs along the band's middle, a little
// past both ends, in steps shorter than a coin.
constexpr float kBandHalfWidth = 220.0f;
constexpr float kBandMiddleY = -85.0f;
constexpr int kSwipeMoves = 30;
// Frames a popup is left to open before its button is tapped.
constexpr uint64_t kConfirmFrames = 15;
// How long a popup may take to show the button that answers it.
constexpr uint64_t kButtonWaitFrames = 90;
// The child every popup puts over the screen while it is open.
constexpr const char* kPopupBlocker = "Blocker";

// What the battle opens by itself, and the button that answers it. Each
// popup that becomes real gets its row here; any other popup over the
// battle fails the step.
struct Confirm {
    const char* layout;
    const char* button;
};
const std::vector<Confirm>& BattleConfirms() {
    static const std::vector<Confirm> confirms = {
        {"Popup_User_Connect", "Btn_Ok"},        // the gold earned while away (its panel
                                                 // shows 0.6 s after its effect)
        {"Popup_SpecialDeal", "Exit"},           // the day's special offer
        {"Popup_Goblin_Reward", "Btn_Confirm"},  // what a goblin gave (its panel shows
                                                 // 0.6 s after its effect)
        {"Popup_Fairy_AD", "Btn_Confirm"},       // the fairy's gold, offered with an advert
        {"Popup_HeroReward", "Btn_GoPost"},      // a hero for a newly opened slot, sent
                                                 // by mail: its one button opens the mailbox
        {"Menu_Post", "Btn_Exit"},               // the mailbox that button opened
    };
    return confirms;
}
// Banners that slide in and go by themselves.
bool IsBanner(const std::string& layout) {
    return layout == "AlarmMessage" || layout == "AlarmMessage_Link";
}

// Touch ids: taps (kTapFinger), the swipe and fairy taps never share a
// finger.
constexpr int kSwipeFinger = 2;
constexpr int kFairyFinger = 3;

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f s", seconds);
    return text;
}

class BattleStep : public Step {
public:
    Progress Poll(StepSession& session) override;
    // Once the play time is over only the server's answers are awaited.
    bool Idle() const override { return settling_; }

private:
    // The first frame in the battle: positions and starting figures.
    void Begin(StepSession& session);
    void Act(StepSession& session, uint64_t frame);
    void Report(StepSession& session, double seconds);
    // The boss of a boss stage once it stands on the field, and every goblin
    // the game draws.
    void WatchMonster(StepSession& session, BaseScene* scene);
    // Goblins drawn so far (the account's count and the unsynced one).
    static long long Goblins();
    // Coins that appeared since the last frame.
    void WatchCoins(BaseScene* scene);
    // Each common dialog the battle's interface layer opens, with its text.
    void WatchLayer(StepSession& session, BattleScene* scene);
    // Auto-move on at the start and again after a boss timeout, as the
    // stage HUD's switch writes it.
    void WatchAutoMove(StepSession& session, BattleScene* scene);
    // Confirms what the battle opens by itself; false after a line naming
    // any other popup.
    bool WatchPopups(StepSession& session, eng::Scene* scene, uint64_t frame);
    void Tally(StepSession& session, double seconds, const char* what);

    bool watchingPrologue_ = false;
    bool started_ = false;
    uint64_t startFrame_ = 0;
    double nextTally_ = kTallySeconds;
    eng::Vec2 monsterPoint_;
    eng::Vec2 coinPoint_;
    int fairies_ = 0;
    bool bossAwaited_ = false;  // a boss stage was entered, its boss not yet seen
    long long startGoblins_ = 0;
    std::vector<const BattleCoin*> coinsSeen_;  // the field's coins at the last frame
    int coins_ = 0;
    int swiped_ = 0;
    int goblins_ = 0;
    bool autoMoveSet_ = false;
    bool switchWanted_ = false;              // auto-move is off and the switch is to be flipped
    const UIPopupCommon* dialog_ = nullptr;  // compared only
    bool settling_ = false;
    int bossStage_ = 0;  // the stage of the boss last fought
    int bossTimeouts_ = 0;
    const eng::Widget* popup_ = nullptr;  // the popup being confirmed (compared only)
    uint64_t popupFrame_ = 0;
    const eng::Widget* confirmed_ = nullptr;  // the popup last answered (compared only)
    int topStage_ = 0;
    int stage_ = 0;
    int clears_ = 0;
    int bossFights_ = 0;
    long long startKills_ = 0;
    Number startGold_;
};

Step::Progress BattleStep::Poll(StepSession& session) {
    Document* doc = Document::doc;
    eng::Director& director = eng::Director::Instance();
    if (doc == nullptr) {
        return Progress::kRunning;
    }
    if (!started_) {
        if (!ReachedBattle(session, "battle", &watchingPrologue_)) {
            return Progress::kRunning;
        }
        Begin(session);
    }
    if (doc->getBattleScene() == nullptr) {
        session.Line("battle: the battle scene is gone");
        return Progress::kFailed;
    }
    const uint64_t frame = director.getFrameCount() - startFrame_;
    const double seconds = static_cast<double>(frame) * AppDelegate::kFrameInterval;
    Report(session, seconds);
    BattleScene* battle = doc->getBattleScene();
    WatchLayer(session, battle);
    WatchAutoMove(session, battle);
    WatchMonster(session, battle);
    WatchCoins(battle);
    if (!WatchPopups(session, battle, frame)) {
        return Progress::kFailed;
    }
    if (seconds >= session.PlaySeconds()) {
        // The server learns of the last clear before the session ends.
        if (RequestsOutstanding()) {
            const Network* net = Network::net;
            if (!settling_) {
                settling_ = true;
                session.Line("battle: play time over, waiting for the answers to " +
                             std::to_string(net->getQueue().size() + (net->isReady() ? 0 : 1)) +
                             " requests");
            }
            return Progress::kRunning;
        }
        Tally(session, seconds, "summary");
        session.Line("battle: " + std::to_string(clears_) + " stage clears, " +
                     std::to_string(bossFights_) + " boss fights (" +
                     std::to_string(bossTimeouts_) + " timed out), " + std::to_string(goblins_) +
                     " goblins, " + std::to_string(fairies_) + " fairies, now at stage " +
                     std::to_string(stage_) + " (top stage " + std::to_string(topStage_) + ")");
        return Progress::kDone;
    }
    Act(session, frame);
    return Progress::kRunning;
}

void BattleStep::Begin(StepSession& session) {
    started_ = true;
    startFrame_ = eng::Director::Instance().getFrameCount();
    Document* doc = Document::doc;
    monsterPoint_ = doc->getDataPointValue(DataTable::Position, "Battle_Monster");
    coinPoint_ = doc->getDataPointValue(DataTable::Position, "Battle_Coin");
    GameData* data = GameData::getInstance();
    startKills_ = data->getMonsterKill();
    startGoblins_ = Goblins();
    bossAwaited_ = true;
    startGold_ = data->getMoney();
    if (const Resource::Account* account = data->resourceData.account.get()) {
        topStage_ = account->stage_lv;
        stage_ = account->progress_stage;
    }
    session.Line("battle: in the battle at stage " + std::to_string(stage_) + " (top stage " +
                 std::to_string(topStage_) + "), gold " + startGold_.getString() + ", tap damage " +
                 data->statData.tapDamage.getString() + ", party DPS " +
                 data->statData.totalDps.getString() + ", for " + Seconds(session.PlaySeconds()) +
                 " of game time");
}

void BattleStep::Act(StepSession& session, uint64_t frame) {
    eng::InputDispatcher& input = eng::InputDispatcher::Instance();
    eng::Scene* scene = eng::Director::Instance().getRunningScene();
    if (scene != nullptr) {
        // A tap that misses the flying fairy is tried again with the
        // next tap on the monster.
        auto* fairy = dynamic_cast<Fairy*>(scene->getChildByTag(BaseScene::kTagFairy));
        if (fairy != nullptr && !fairy->isClicked() && frame % kTapFrames == 0) {
            input.tap(fairy->convertToWorldSpaceAR(eng::Vec2(0.0f, 0.0f)), kFairyFinger);
            if (fairy->isClicked()) {
                ++fairies_;
                session.Line("player: taps the fairy");
            }
        }
    }
    if (frame % kTapFrames == 0) {
        input.tap(monsterPoint_, kTapFinger);
    }
    if (frame % kSwipeFrames == kSwipeFrames / 2) {
        const float y = coinPoint_.y + kBandMiddleY;
        input.swipe(eng::Vec2(coinPoint_.x - kBandHalfWidth, y),
                    eng::Vec2(coinPoint_.x + kBandHalfWidth, y), kSwipeMoves, kSwipeFinger);
        // A swiped coin is touched at once and collected at its next
        // action step.
        if (auto* field = dynamic_cast<BaseScene*>(scene)) {
            for (const BattleCoin* coin : field->coins) {
                swiped_ += coin->state == BattleCoin::Touched ? 1 : 0;
            }
        }
    }
}

void BattleStep::Report(StepSession& session, double seconds) {
    GameData* data = GameData::getInstance();
    const Resource::Account* account = data->resourceData.account.get();
    if (account != nullptr) {
        if (account->stage_lv > topStage_) {
            clears_ += account->stage_lv - topStage_;
            session.Line("battle: stage " + std::to_string(topStage_) + " cleared, top stage " +
                         std::to_string(account->stage_lv));
            topStage_ = account->stage_lv;
        }
        if (account->progress_stage != stage_) {
            stage_ = account->progress_stage;
            bossAwaited_ = true;
            session.Line("battle: at stage " + std::to_string(stage_));
        }
    }
    if (seconds >= nextTally_) {
        nextTally_ += kTallySeconds;
        Tally(session, seconds, "tally");
    }
}

void BattleStep::WatchMonster(StepSession& session, BaseScene* scene) {
    const int goblins = static_cast<int>(Goblins() - startGoblins_);
    if (goblins > goblins_) {
        goblins_ = goblins;
        session.Line("battle: a goblin at stage " + std::to_string(stage_));
    }
    // A monster of the stage before may still be dying.
    const BaseMonster* monster = scene->monster;
    const Share::Stage* stage = GameData::getInstance()->getStageData(stage_);
    if (!bossAwaited_ || stage == nullptr || !stage->is_boss || monster == nullptr ||
        monster->state == BaseMonster::State::Die) {
        return;
    }
    bossAwaited_ = false;
    ++bossFights_;
    bossStage_ = stage_;
    session.Line("battle: boss fight at stage " + std::to_string(stage_) + ", hit points " +
                 monster->hp.getString());
}

long long BattleStep::Goblins() {
    GameData* data = GameData::getInstance();
    const Resource::Account* account = data->resourceData.account.get();
    return (account != nullptr ? account->goblin_kill : 0) + data->updateUserData.goblinCount;
}

void BattleStep::WatchLayer(StepSession& session, BattleScene* scene) {
    const BattleUILayer* layer = scene->uiLayer;
    const UIPopupCommon* dialog = layer != nullptr ? layer->getCommonPopup() : nullptr;
    if (dialog != nullptr && dialog != dialog_ && dialog->content != nullptr) {
        session.Line("battle: dialog \"" + dialog->content->getString() + "\"");
    }
    dialog_ = dialog;
}

void BattleStep::WatchAutoMove(StepSession& session, BattleScene* scene) {
    if (scene->autoMove) {
        switchWanted_ = false;
        return;
    }
    if (!switchWanted_) {
        if (autoMoveSet_) {
            // Only a boss timeout clears it.
            ++bossTimeouts_;
            session.Line("battle: the boss of stage " + std::to_string(bossStage_) +
                         " timed out, back to stage " + std::to_string(stage_) +
                         ", auto-move on again");
        } else {
            session.Line("player: turns auto-move on");
        }
        switchWanted_ = true;
    }
    // The HUD's switch, flipped as a player would; a popup over it takes the
    // tap, and the next poll tries again.
    BattleUILayer* layer = scene->uiLayer;
    eng::CheckBox* box =
        layer != nullptr && layer->mainStage != nullptr ? layer->mainStage->autoMoveBox : nullptr;
    if (box != nullptr && !box->isSelected()) {
        eng::TapWidget(box, kTapFinger);
    }
    if (scene->autoMove) {
        autoMoveSet_ = true;
        switchWanted_ = false;
    }
}

void BattleStep::WatchCoins(BaseScene* scene) {
    for (const BattleCoin* coin : scene->coins) {
        if (std::find(coinsSeen_.begin(), coinsSeen_.end(), coin) == coinsSeen_.end()) {
            ++coins_;
        }
    }
    coinsSeen_.assign(scene->coins.begin(), scene->coins.end());
}

bool BattleStep::WatchPopups(StepSession& session, eng::Scene* scene, uint64_t frame) {
    std::vector<eng::Widget*> popups;
    FindPopups(scene, &popups);
    for (eng::Widget* popup : popups) {
        const std::string& layout = popup->getName();
        // An answered popup may still be closing.
        if (IsBanner(layout) || popup == confirmed_) {
            continue;
        }
        const Confirm* confirm = nullptr;
        for (const Confirm& c : BattleConfirms()) {
            confirm = layout == c.layout ? &c : confirm;
        }
        if (confirm == nullptr) {
            session.Line("battle: a popup nobody expects over the battle: " + layout);
            return false;
        }
        if (popup != popup_) {
            popup_ = popup;
            popupFrame_ = frame;
            session.Line("popup: " + layout);
        }
        // Read first: the popup is still opening.
        if (frame >= popupFrame_ + kConfirmFrames) {
            eng::Widget* button = FindShown(popup, confirm->button);
            if (button == nullptr && frame < popupFrame_ + kButtonWaitFrames) {
                continue;  // its panel is not shown yet
            }
            if (button == nullptr) {
                session.Line("battle: the popup " + layout + " has no " + confirm->button);
                return false;
            }
            session.Line(std::string("player: confirms with ") + confirm->button);
            eng::TapWidget(button);
            confirmed_ = popup;
        }
    }
    return true;
}

void BattleStep::Tally(StepSession& session, double seconds, const char* what) {
    GameData* data = GameData::getInstance();
    session.Line(std::string("battle: ") + what + " at " + Seconds(seconds) + ": kills " +
                 std::to_string(data->getMonsterKill() - startKills_) + ", coins " +
                 std::to_string(coins_) + " (" + std::to_string(swiped_) + " swiped), gold " +
                 data->getMoney().getString());
}

}  // namespace

void FindPopups(eng::Node* node, std::vector<eng::Widget*>* popups) {
    for (eng::Node* child : node->getChildren()) {
        auto* widget = dynamic_cast<eng::Widget*>(child);
        if (widget != nullptr && !widget->isShownInTree()) {
            continue;
        }
        if (widget != nullptr && widget->getChildByName(kPopupBlocker) != nullptr) {
            popups->push_back(widget);
            continue;
        }
        FindPopups(child, popups);
    }
}

const char* BattlePopupButton(const std::string& layout) {
    for (const Confirm& c : BattleConfirms()) {
        if (layout == c.layout) {
            return c.button;
        }
    }
    return nullptr;
}

std::unique_ptr<Step> MakeBattleStep() {
    return std::make_unique<BattleStep>();
}

}  // namespace runner
