// The runner's command line, its help and the session's list of steps.
#include <cmath>
#include <cstdlib>

#include "tools/runner.h"
#include "tools/runner_steps.h"

#ifndef BW_DEFAULT_ASSETS_DIR
// Applies only when the build sets no folder. The path is relative, so it is then resolved against
// the working directory.
#define BW_DEFAULT_ASSETS_DIR "assets"
#endif

namespace runner {
namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// On success *i ends on the value, so the caller's loop steps past it instead of reading it as an
// option. On failure *i and *value stay as they were. The next argument is taken as it is, even
// when it starts with dashes.
bool NeedValue(const std::vector<std::string>& args, size_t* i, std::string* value,
               std::string* error) {
    if (*i + 1 >= args.size()) {
        *error = args[*i] + " needs a value";
        return false;
    }
    *value = args[++*i];
    return true;
}

// A plain decimal number: no units, no trailing text.
bool ReadNumber(const std::string& text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // Three ways to fail: end still at the start means no number was read ("" or "abc"), a
    // character left at end means trailing text ("30s"), and isfinite turns down "inf", "nan" and
    // overflow such as "1e999", which strtod itself accepts.
    return end != text.c_str() && *end == '\0' && std::isfinite(*value);
}

// Returns a pointer into kStepOrder, so the caller does not own it. Null means the name is
// unknown, the empty name included.
const StepName* FindStep(const std::string& name) {
    for (const StepName& step : kStepOrder) {
        if (name == step.name) {
            return &step;
        }
    }
    return nullptr;
}

// Both the help and the unknown-step error take their names from here, so a step added to
// kStepOrder shows up in both.
std::string StepList() {
    std::string names;
    for (const StepName& step : kStepOrder) {
        names += names.empty() ? "" : ", ";
        names += step.name;
    }
    return names;
}

// "a,b,c" into known step names.
bool ReadSteps(const std::string& value, std::vector<std::string>* steps, std::string* error) {
    // A second --steps on the command line replaces the first list instead of adding to it.
    steps->clear();
    size_t begin = 0;
    while (true) {
        const size_t comma = value.find(',', begin);
        // With "menu,raid" the first pass has begin 0 and comma 4 and cuts "menu"; the second has
        // begin 5 and no comma, so it takes the rest, "raid".
        const std::string name =
            value.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        // An empty piece is refused as well, so "", "menu,,raid" and "menu," all fail. For the
        // last, begin equals the length, where substr still validly returns an empty string.
        if (FindStep(name) == nullptr) {
            *error = name.empty() ? std::string("--steps needs step names separated by commas")
                                  : "unknown step \"" + name + "\" (steps: " + StepList() + ")";
            return false;
        }
        // Order and repeats are kept as typed; SessionSteps sorts out both.
        steps->push_back(name);
        if (comma == std::string::npos) {
            return true;
        }
        begin = comma + 1;
    }
}

}  // namespace

// Only the step names are filled in from the table. The defaults and limits in this text are typed
// by hand and have to be changed together with the code that applies them, such as the data folder
// in ParseOptions.
std::string HelpText() {
    return "usage: brackwater [options]\n"
           "\n"
           "Plays one session of the game headless, from a cold start through the title\n"
           "and its play steps, and prints what happened: scenes, the title's steps,\n"
           "every server action (result code, size), every download (size, SHA-1\n"
           "check), the loaded player and what each step did. The runner answers the\n"
           "title as a player would: it ticks the terms popup, plays as a guest,\n"
           "confirms the restore notice and retries after a network error (at most 5\n"
           "times); any other message popup ends the session.\n"
           "A \"UI -- Child Not Found\" toast, the reconnect screen or the engine's end\n"
           "fails the session. Exit code 0 when play was reached and every step did its\n"
           "part, 1 when not, 2 on a bad command line.\n"
           "\n"
           "  --server URL      game server address, e.g. http://127.0.0.1:8765/\n"
           "                    (default: the built-in address)\n"
           "  --data DIR        the app's writable folder: settings, version files,\n"
           "                    downloads (made when missing; default ./brackwater-data).\n"
           "                    An empty folder is a cold start: everything downloads.\n"
           "  --assets DIR      the packaged resources (default: the source tree's assets/)\n"
           "  --fast            run frames as fast as possible, play-scene frames back to\n"
           "                    back (default: real time, 30 fps)\n"
           "  --account ID      the platform is signed in with this account (its silent\n"
           "                    check succeeds) instead of guest play: the returning\n"
           "                    player's session\n"
           "  --notice          the platform has notice data (shown to returning players)\n"
           "  --restore P:R:S   an unfinished purchase the platform restores: product id,\n"
           "                    receipt and signature (repeatable)\n"
           "  --steps A,B       the play steps to run (default: every step of the\n"
           "                    session); they always run in this order:\n"
           "                    " +
           StepList() +
           "\n"
           "                    (new player: tutorial, battle; returning player: the\n"
           "                    others). A step not built yet is skipped with a line.\n"
           "                    While the account's tutorial is unfinished, the\n"
           "                    tutorial step runs first, named or not.\n"
           "  --play-seconds N  game seconds of battle (default 180 for the new player,\n"
           "                    30 for the returning one); 0 stops when play is reached\n"
           "  --clock T@W       pin the game clock: it reads the UTC instant T\n"
           "                    (2026-06-01T02:00:00Z) at Unix wall time W and runs\n"
           "                    with the wall clock (the server takes the same flag)\n"
           "  --timeout SEC     give up after SEC seconds of wall time (default: 120\n"
           "                    plus the play seconds plus 120 per further step)\n"
           "  --verbose         also print every engine log line\n"
           "  --help            this text\n"
           "\n"
           "The request salt is read from BW_REQUEST_HASH_SALT and must match the\n"
           "server's. Times are read in the UTC zone, as the stand-in server reads them.\n";
}

// Reads left to right and stops at the first fault with *error set; options read before it stay
// stored, so the result is usable only on true. A repeated single-value option keeps its last
// value, while --restore adds up. --help does not end the parsing, so a bad option after it still
// fails.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error) {
    options->data = "brackwater-data";
    options->assets = BW_DEFAULT_ASSETS_DIR;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        if (arg == "--help" || arg == "-h") {
            options->help = true;
        } else if (arg == "--fast") {
            options->fast = true;
        } else if (arg == "--notice") {
            options->notice = true;
        } else if (arg == "--verbose") {
            options->verbose = true;
        } else if (arg == "--server" || arg == "--data" || arg == "--assets" ||
                   arg == "--account" || arg == "--restore" || arg == "--timeout" ||
                   arg == "--steps" || arg == "--play-seconds" || arg == "--clock") {
            // The value is fetched once for the whole group. A new option with a value needs its
            // name in the condition above and its own branch below, because the last branch takes
            // whatever is left as --timeout.
            if (!NeedValue(args, &i, &value, error)) {
                return false;
            }
            double number = 0.0;
            if (arg == "--server") {
                if (!StartsWith(value, "http://") && !StartsWith(value, "https://")) {
                    *error = "--server needs an http:// or https:// address";
                    return false;
                }
                // The value passed the prefix test, so it is not empty and back() is valid. The
                // stored address thus ends in a slash whether or not one was typed.
                if (value.back() != '/') {
                    value.push_back('/');
                }
                options->server = value;
            } else if (arg == "--data") {
                options->data = value;
            } else if (arg == "--assets") {
                options->assets = value;
            } else if (arg == "--account") {
                if (value.empty()) {
                    *error = "--account needs a non-empty id";
                    return false;
                }
                options->account = value;
            } else if (arg == "--restore") {
                size_t a = value.find(':');
                // A missing first colon is carried over into b, so the single test of b below
                // covers both colons.
                size_t b = a == std::string::npos ? a : value.find(':', a + 1);
                if (b == std::string::npos || a == 0) {
                    *error = "--restore needs PRODUCT:RECEIPT:SIGNATURE";
                    return false;
                }
                // For "gem:abc:xyz" a is 3 and b is 7, which gives "gem", then 3 characters from
                // 4, "abc", then "xyz". Only the first two colons split, so a signature may hold
                // more of them. The receipt may be empty, the product id may not.
                options->restores.push_back(
                    {value.substr(0, a), value.substr(a + 1, b - a - 1), value.substr(b + 1)});
            } else if (arg == "--steps") {
                if (!ReadSteps(value, &options->steps, error)) {
                    return false;
                }
            } else if (arg == "--play-seconds") {
                // Zero is valid here, as it means stopping once play is reached; --timeout below
                // refuses it.
                if (!ReadNumber(value, &number) || number < 0) {
                    *error = "--play-seconds needs a number of game seconds, 0 or more";
                    return false;
                }
                options->playSeconds = number;
            } else if (arg == "--clock") {
                if (!bwserver::ParsePinnedClock(value, &options->clock, error)) {
                    *error = "--clock: " + *error;
                    return false;
                }
                // Set only after the clock parsed.
                options->clockPinned = true;
            } else {
                if (!ReadNumber(value, &number) || !(number > 0)) {
                    *error = "--timeout needs a number of seconds above 0";
                    return false;
                }
                options->timeoutSeconds = number;
            }
        } else {
            *error = "unknown option " + arg + " (see --help)";
            return false;
        }
    }
    return true;
}

// Checks all the named steps before adding one, so on false *steps is empty and *error names the
// first step that belongs to the other kind of player.
bool SessionSteps(const Options& options, std::vector<std::string>* steps, std::string* error) {
    steps->clear();
    const bool returning = options.Returning();
    for (const std::string& name : options.steps) {
        const StepName* step = FindStep(name);
        // A name not in the table passes this test and then matches nothing below. ReadSteps has
        // already refused such names on the command line.
        if (step != nullptr && !(returning ? step->returning : step->newPlayer)) {
            *error = "step \"" + name + "\" is not one of the " +
                     (returning ? "returning" : "new") + " player's session";
            return false;
        }
    }
    // Walking the table instead of the named list gives the fixed running order and drops repeats:
    // "shop,shop" yields one shop step.
    for (const StepName& step : kStepOrder) {
        if (!(returning ? step.returning : step.newPlayer)) {
            continue;
        }
        // No names given means the whole session, so wanted starts true and the loop below has
        // nothing to do.
        bool wanted = options.steps.empty();
        for (const std::string& name : options.steps) {
            wanted = wanted || name == step.name;
        }
        if (wanted) {
            steps->push_back(step.name);
        }
    }
    return true;
}

// The names here must match those in kStepOrder letter for letter. Each call makes a new step that
// the caller owns, so no phase carries over from an earlier run. A name without a branch gives
// null, which the caller has to handle.
std::unique_ptr<Step> MakeStep(const std::string& name) {
    if (name == "tutorial") {
        return MakeTutorialStep();
    }
    if (name == "battle") {
        return MakeBattleStep();
    }
    if (name == "menu") {
        return MakeMenuStep();
    }
    if (name == "hud") {
        return MakeHudStep();
    }
    if (name == "heroes") {
        return MakeHeroesStep();
    }
    if (name == "world-map") {
        return MakeWorldMapStep();
    }
    if (name == "raid") {
        return MakeRaidStep();
    }
    if (name == "rebirth") {
        return MakeRebirthStep();
    }
    if (name == "artifacts") {
        return MakeArtifactsStep();
    }
    if (name == "mine") {
        return MakeMineStep();
    }
    if (name == "weapons") {
        return MakeWeaponsStep();
    }
    if (name == "shop" || name == "quests") {
        return name == "shop" ? MakeShopStep() : MakeQuestsStep();
    }
    if (name == "mail" || name == "settings") {
        return name == "mail" ? MakeMailStep() : MakeSettingsStep();
    }
    return nullptr;
}

}  // namespace runner
