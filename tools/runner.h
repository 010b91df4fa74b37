#pragma once
// The desktop runner: plays one session of the game headless on this
// machine, with the stand-in engine and platform, against a game server, and
// prints what happened in readable lines: the scenes entered, the title's
// steps, each server action with its result code and size, each download with
// its size and check, and the player loaded at the end.
//
// The runner acts as the player where the title waits for one: it ticks both
// boxes of the terms popup and accepts, and taps the guest button (or the
// platform sign-in button when a platform account is given). On the
// title's network-error popup it taps OK, as a player would retry, at most
// five times in a session; any other message popup (update, maintenance,
// blocked account), or a sixth network error, ends the session as a failure.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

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
    double timeoutSeconds = 120.0;  // wall-clock limit of the session
    bool verbose = false;           // also every engine log line
    bool help = false;
};

// Exit codes of a session.
enum Exit : int {
    kReachedPlay = 0,  // the title entered play
    kFailed = 1,       // a popup stopped the title, the engine ended or time ran out
    kBadUsage = 2,
};

// Reads the command line (without the program name). False, with a message,
// on a bad option.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error);

// The --help text.
std::string HelpText();

// Runs one session from a cold engine to the title's switch into play and
// tears the app down. Lines go to `out`.
int RunSession(const Options& options, std::ostream& out);

}  // namespace runner
