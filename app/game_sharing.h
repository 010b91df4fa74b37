#pragma once
// The bridge to the platform's games service (leaderboards and
// achievements). Every call reaches the platform layer only while the service
// is available; otherwise it does nothing.
//
// Leaderboards of the ranking screen: 0 the stage ranking (score: the stage
// level), 1 the tap ranking (score: total taps).
class GameSharing {
public:
    static constexpr int kLeaderboardStage = 0;
    static constexpr int kLeaderboardTap = 1;

    // Called by the logo scene; there is nothing to set up.
    static void initGameSharing() {}
    // "isGPGSupported"; false when the platform has no such method.
    static bool IsGPGAvailable();
    static void SubmitScore(int score, int leaderboard);
    // Afterwards the app state is `Leaderboard`.
    static void ShowLeaderboards(int leaderboard);
    static void UnlockAchivement(int id);
    static void ShowAchievementsUI();
};
