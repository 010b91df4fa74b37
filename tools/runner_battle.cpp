// The runner's "battle" step: past the title into the battle (a first run
// watches the prologue), then the battle for the session's play seconds of
// game time, played as a person would: the monster tapped 10 times a second,
// the coins' landing band swiped once a second, every fairy tapped. It
// prints each stage clear and boss fight, a tally every 10 game seconds and a
// summary.
#include <cstdio>
#include <string>

#include "app/app_delegate.h"
#include "app/document.h"
#include "core/game_data.h"
#include "core/resource_records.h"
#include "core/share_records.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "play/battle_scene.h"
#include "tools/runner_steps.h"

namespace runner {
namespace {

// Frames between two taps on the monster (10 a second at 30 frames).
constexpr uint64_t kTapFrames = 3;
// Frames between two swipes over the coins' landing band (one a second).
constexpr uint64_t kSwipeFrames = 30;
// Game seconds between two tallies.
constexpr double kTallySeconds = 10.0;
// The play scene's child tag of the fairy.
constexpr int kFairyTag = 1002;
// Where coins land, relative to the data position "Battle_Coin": x within
// +-200, y from -100 to -71. The swipe runs along the band's middle, a little
// past both ends, in steps shorter than a coin.
constexpr float kBandHalfWidth = 220.0f;
constexpr float kBandMiddleY = -85.0f;
constexpr int kSwipeMoves = 30;
// Touch ids: taps, the swipe and fairy taps never share a finger.
constexpr int kTapFinger = 1;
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

private:
    // The first frame in the battle: positions and starting figures.
    void Begin(StepSession& session);
    void Act(uint64_t frame);
    void Report(StepSession& session, double seconds);
    void Tally(StepSession& session, double seconds, const char* what);

    bool watchingPrologue_ = false;
    bool started_ = false;
    uint64_t startFrame_ = 0;
    double nextTally_ = kTallySeconds;
    eng::Vec2 monsterPoint_;
    eng::Vec2 coinPoint_;
    const eng::Node* fairy_ = nullptr;  // the fairy last tapped (compared only)
    int fairies_ = 0;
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
        const int kind = doc->getCurrentSceneType();
        if (kind == SceneType::Prologue && !watchingPrologue_) {
            watchingPrologue_ = true;
            session.Line("battle: watching the prologue");
        }
        if (kind != SceneType::Battle || director.isInTransition() ||
            doc->getBattleScene() == nullptr) {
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
    if (seconds >= session.PlaySeconds()) {
        Tally(session, seconds, "summary");
        session.Line("battle: " + std::to_string(clears_) + " stage clears, " +
                     std::to_string(bossFights_) + " boss fights, " + std::to_string(fairies_) +
                     " fairies, now at stage " + std::to_string(stage_) + " (top stage " +
                     std::to_string(topStage_) + ")");
        return Progress::kDone;
    }
    Act(frame);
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
    startGold_ = data->getMoney();
    if (const Resource::Account* account = data->resourceData.account.get()) {
        topStage_ = account->stage_lv;
        stage_ = account->progress_stage;
    }
    session.Line("battle: in the battle at stage " + std::to_string(stage_) + " (top stage " +
                 std::to_string(topStage_) + "), gold " + startGold_.getString() + ", for " +
                 Seconds(session.PlaySeconds()) + " of game time");
}

void BattleStep::Act(uint64_t frame) {
    eng::InputDispatcher& input = eng::InputDispatcher::Instance();
    eng::Scene* scene = eng::Director::Instance().getRunningScene();
    if (scene != nullptr) {
        eng::Node* fairy = scene->getChildByTag(kFairyTag);
        if (fairy != nullptr && fairy != fairy_) {
            fairy_ = fairy;
            ++fairies_;
            input.tap(fairy->convertToWorldSpaceAR(eng::Vec2(0.0f, 0.0f)), kFairyFinger);
        }
    }
    if (frame % kTapFrames == 0) {
        input.tap(monsterPoint_, kTapFinger);
    }
    if (frame % kSwipeFrames == kSwipeFrames / 2) {
        const float y = coinPoint_.y + kBandMiddleY;
        input.swipe(eng::Vec2(coinPoint_.x - kBandHalfWidth, y),
                    eng::Vec2(coinPoint_.x + kBandHalfWidth, y), kSwipeMoves, kSwipeFinger);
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
            const Share::Stage* record = data->getStageData(stage_);
            const bool boss = record != nullptr && record->is_boss;
            bossFights_ += boss ? 1 : 0;
            session.Line(std::string("battle: ") + (boss ? "boss fight at stage " : "at stage ") +
                         std::to_string(stage_));
        }
    }
    if (seconds >= nextTally_) {
        nextTally_ += kTallySeconds;
        Tally(session, seconds, "tally");
    }
}

void BattleStep::Tally(StepSession& session, double seconds, const char* what) {
    GameData* data = GameData::getInstance();
    session.Line(std::string("battle: ") + what + " at " + Seconds(seconds) + ": kills " +
                 std::to_string(data->getMonsterKill() - startKills_) + ", gold " +
                 data->getMoney().getString());
}

}  // namespace

std::unique_ptr<Step> MakeBattleStep() {
    return std::make_unique<BattleStep>();
}

}  // namespace runner
