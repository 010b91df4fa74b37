#pragma once
// The desktop runner: plays one session of the game headless on this
// machine, with the stand-in engine and platform, against a game server, and
// prints what happened in readable lines: the scenes entered, the title's
// steps, each server action with its result code and size, each download with
// its size and check, the player loaded, then what each play step did.
//
// The runner acts as the player where the title waits for one: it ticks both
// boxes of the terms popup and accepts, and taps the guest button (or the
// platform sign-in button when a platform account is given). On the
// title's network-error popup it taps OK, as a player would retry, at most
// five times in a session; any other message popup (update, maintenance,
// blocked account), or a sixth network error, ends the session as a failure.
//
// Past the title the session runs its named steps in one fixed order (see
// kStepOrder). Two sessions exist: the new player (guest play) and the
// returning player (a platform account); each has its own list of steps.
// A step that is not built yet is skipped with a line. The session fails on a
// "UI -- Child Not Found" toast, the reconnect scene, the engine's end or its
// time-out.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "server/pinned_clock.h"

namespace runner {

struct Restore {
    std::string product;
    std::string receipt;
    std::string signature;
};

struct Options {
    std::string server;             // game server address; empty: the built-in one
    std::string data;               // the app's writable folder (made when missing)
    std::string assets;             // the packaged resources
    bool fast = false;              // frames as fast as possible instead of real time
    std::string account;            // platform account id; empty: guest play
    bool notice = false;            // the platform has notice data to show
    std::vector<Restore> restores;  // unfinished purchases the platform restores
    // Steps to run, in kStepOrder whatever the order given; empty: every
    // step of the session.
    std::vector<std::string> steps;
    // Game seconds of battle; negative: the session's default (kNewPlayerPlaySeconds
    // or kReturningPlaySeconds); 0 ends the session when the title enters play.
    double playSeconds = -1.0;
    // The game clock reads the pinned instant at the pinned wall time and
    // runs with the wall clock; unpinned: the system clock.
    bool clockPinned = false;
    bwserver::PinnedClock clock;
    // Wall-clock limit of the session; 0: kTimeoutBaseSeconds plus the play
    // time plus kTimeoutPerStepSeconds for each step after the first.
    double timeoutSeconds = 0.0;
    bool verbose = false;  // also every engine log line
    bool help = false;

    // The returning player's session (signed in with a platform account).
    bool Returning() const { return !account.empty(); }
};

// The session's steps in the order they run. The new player's session knows
// "tutorial" and "battle"; the returning player's every other one.
struct StepName {
    const char* name;
    bool newPlayer;
    bool returning;
};
inline constexpr StepName kStepOrder[] = {
    {"tutorial", true, false}, {"battle", true, true},     {"menu", false, true},
    {"hud", false, true},      {"world-map", false, true}, {"raid", false, true},
    {"heroes", false, true},   {"weapons", false, true},   {"shop", false, true},
    {"quests", false, true},   {"mine", false, true},      {"mail", false, true},
    {"settings", false, true}, {"rebirth", false, true},   {"artifacts", false, true},
};

inline constexpr double kNewPlayerPlaySeconds = 180.0;
inline constexpr double kReturningPlaySeconds = 30.0;
inline constexpr double kTimeoutBaseSeconds = 120.0;
inline constexpr double kTimeoutPerStepSeconds = 120.0;

// Exit codes of a session.
enum Exit : int {
    kReachedPlay = 0,  // the title entered play and every step did its part
    kFailed = 1,       // a popup stopped the title, a step failed, the engine ended or time ran out
    kBadUsage = 2,     // a bad command line, or a step the session does not know
};

// Reads the command line (without the program name). False, with a message,
// on a bad option.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error);

// The --help text.
std::string HelpText();

// The steps the session runs, in order: `options.steps` (or all of them)
// that belong to the session. False, with a message, when a step named
// belongs only to the other session.
bool SessionSteps(const Options& options, std::vector<std::string>* steps, std::string* error);

// Runs one session from a cold engine through the title and the steps, and
// tears the app down. Lines go to `out`.
int RunSession(const Options& options, std::ostream& out);

}  // namespace runner
