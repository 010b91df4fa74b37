/*
 * Forwards score, leaderboard and achievement requests to static methods of the platform's
 * activity class. Each public action asks IsGPGAvailable first and returns before any other bridge
 * call when the answer is false. The calls after that carry single integers and report nothing
 * back.
 */
#include "app/game_sharing.h"

#include "app/document.h"
#include "platform/static_bridge.h"

namespace {

void Call(const char* method, std::vector<plat::Arg> args = {}) {
    plat::CallStaticMethod(plat::kActivityClass, method, args);
}

}  // namespace

bool GameSharing::IsGPGAvailable() {
    plat::CallResult result =
        plat::CallStaticMethod(plat::kActivityClass, "isGPGSupported", {}, plat::ResultType::Flag);
    return result.found && result.flag;
}

void GameSharing::SubmitScore(int score, int leaderboard) {
    if (!IsGPGAvailable()) {
        return;
    }
    // The submit call carries only the score, so the leaderboard id has to go over first.
    Call("openLeaderboard", {plat::Arg::Int(leaderboard)});
    Call("submitScoreToLeaderboard", {plat::Arg::Int(score)});
}

void GameSharing::ShowLeaderboards(int leaderboard) {
    if (!IsGPGAvailable()) {
        return;
    }
    Call("openLeaderboard", {plat::Arg::Int(leaderboard)});
    Call("openLeaderboardUI");
    Document::getInstance()->SetAppState(AppState::Leaderboard);
}

void GameSharing::UnlockAchivement(int id) {
    if (!IsGPGAvailable()) {
        return;
    }
    Call("openAchievement", {plat::Arg::Int(id)});
    Call("updateAchievement", {plat::Arg::Int(100)});
}

void GameSharing::ShowAchievementsUI() {
    if (!IsGPGAvailable()) {
        return;
    }
    Call("showAchievements");
}
