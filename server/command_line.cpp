/*
 * Turns the server's arguments into a CommandLine: defaults first, then one pass over the
 * arguments, then the choice of the request salt. Each option's value is checked as it is met, and
 * the first bad one ends the parse with a message in `error`. The environment's salt is looked at
 * only after the pass, because a --salt anywhere on the line takes precedence. The usage text is
 * kept here too, as a fixed string that has to be edited together with the options and defaults.
 */
#include "server/command_line.h"

namespace bwserver {

namespace {

// The usage text spells this number out, so a change here needs the same change there.
constexpr int kDefaultPort = 8765;

}  // namespace

std::string UsageText() {
    return "Usage: brackwater-server [options]\n"
           "\n"
           "The stand-in game server on 127.0.0.1: answers every game action posted as a form,\n"
           "serves downloads from the seed folder, and injects faults on request.\n"
           "\n"
           "  --port N      port to listen on (default 8765; 0 picks a free one). The port is\n"
           "                printed once the server listens.\n"
           "  --data DIR    folder of the player accounts, one JSON file each (made when\n"
           "                missing; default <executable folder>/../server-data)\n"
           "  --seed DIR    seed folder: version.json, ShareData.json, event_data.json,\n"
           "                new_account.json and resources/ (default <executable folder>/../seed,\n"
           "                the copy the build makes with the resource archives)\n"
           "  --salt TEXT   request salt of the hashed actions, 8 lower-case letters; else the\n"
           "                environment variable BW_REQUEST_HASH_SALT, which the game reads too.\n"
           "                There is no built-in salt: without either the server does not start\n"
           "                (exit status 2). It is never printed.\n"
           "  --account-seed ID=FILE\n"
           "                install at start the account of FILE (the form of new_account.json)\n"
           "                for the login id ID, unless that login has an account already\n"
           "                (repeatable); its mails and mines are dated now\n"
           "  --clock YYYY-MM-DDTHH:MM:SSZ@W\n"
           "                pin the clock: it reads that UTC instant at Unix wall time W and\n"
           "                advances with the wall time\n"
           "  --fault FAULT arm a fault at start (repeatable): KIND[,count=N][,action=NAME|NO]\n"
           "                [,path=FILE][,ms=N][,code=N] with KIND one of delay (ms=), drop,\n"
           "                http500, not_json, result (code=), truncate (downloads),\n"
           "                wrong_checksum (the version check). count=-1: until cleared.\n"
           "  --no-control  do not serve the loopback control endpoint POST /__control\n"
           "  --help        this text\n"
           "\n"
           "One line per request goes to standard output. Stop with Ctrl-C.\n";
}

// Works on a local CommandLine and copies it to `out` at the very end, so a failed parse leaves
// `out` as it was. When an option is repeated the later value replaces the earlier one, except for
// --fault and --account-seed, which add to their lists.
bool ParseCommandLine(const std::vector<std::string>& args, const std::string& program_dir,
                      const char* salt_env, CommandLine* out, std::string* error) {
    CommandLine cl;
    cl.options.port = kDefaultPort;
    cl.options.data_dir = program_dir + "/../server-data";
    cl.options.seed_dir = program_dir + "/../seed";
    bool salt_given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the argument after the option and moves the loop index onto it, so the loop does
        // not read the value as an option of its own. Whatever follows is taken, even text that
        // begins with "--".
        auto value = [&](std::string* v) {
            if (i + 1 >= args.size()) {
                *error = arg + " needs a value";
                return false;
            }
            *v = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after --help, so a bad argument later in the line still fails.
            cl.help = true;
        } else if (arg == "--port") {
            long long port = -1;
            if (!value(&v)) {
                return false;
            }
            // The range is tested on the 64-bit value, before the cast to int could change it. 0
            // is let through because it asks for a free port.
            if (!ParseInt64Text(v, &port) || port < 0 || port > 65535) {
                *error = "--port needs a number from 0 to 65535";
                return false;
            }
            cl.options.port = static_cast<int>(port);
        } else if (arg == "--data") {
            if (!value(&cl.options.data_dir)) {
                return false;
            }
        } else if (arg == "--seed") {
            if (!value(&cl.options.seed_dir)) {
                return false;
            }
        } else if (arg == "--salt") {
            if (!value(&v)) {
                return false;
            }
            // The message gives the rule but does not repeat the rejected text, since the salt is
            // not to be printed. `salt_source` likewise records where the salt came from, not its
            // value.
            if (!IsRequestSalt(v)) {
                *error = "--salt needs 8 lower-case letters";
                return false;
            }
            cl.options.salt = v;
            cl.salt_source = "--salt";
            salt_given = true;
        } else if (arg == "--fault") {
            if (!value(&v)) {
                return false;
            }
            Fault f;
            std::string why;
            if (!FaultFromText(v, &f, &why)) {
                *error = "--fault " + v + ": " + why;
                return false;
            }
            cl.options.faults.push_back(f);
        } else if (arg == "--account-seed") {
            if (!value(&v)) {
                return false;
            }
            size_t eq = v.find('=');
            // Both sides must be non-empty: "=f.json" fails on eq == 0, and "bob=" fails because
            // eq + 1 is the length. The split is at the first '=', so "bob=a=b" gives the login id
            // "bob" and the file "a=b"; an id therefore cannot contain '='.
            if (eq == std::string::npos || eq == 0 || eq + 1 == v.size()) {
                *error = "--account-seed needs ID=FILE";
                return false;
            }
            AccountSeed seed;
            seed.login_id = v.substr(0, eq);
            seed.file = v.substr(eq + 1);
            cl.options.account_seeds.push_back(seed);
        } else if (arg == "--clock") {
            if (!value(&v)) {
                return false;
            }
            PinnedClock clock;
            std::string why;
            if (!ParsePinnedClock(v, &clock, &why)) {
                *error = "--clock: " + why;
                return false;
            }
            cl.options.pinned_clock = clock;
        } else if (arg == "--no-control") {
            cl.options.control = false;
        } else {
            *error = "unknown argument " + arg + " (see --help)";
            return false;
        }
    }
    // An environment variable that is set but empty counts as absent, so it leads to the "no
    // request salt" message below and not to the complaint about its form.
    if (!salt_given && salt_env != nullptr && *salt_env != '\0') {
        if (!IsRequestSalt(salt_env)) {
            *error = std::string(kSaltEnvironmentVariable) + " must be 8 lower-case letters";
            return false;
        }
        cl.options.salt = salt_env;
        cl.salt_source = kSaltEnvironmentVariable;
        salt_given = true;
    }
    // --help is let through without a salt so that the usage text can be had before anything is
    // configured.
    if (!salt_given && !cl.help) {
        *error = std::string("no request salt: pass --salt TEXT or set ") +
                 kSaltEnvironmentVariable + " (the server has no built-in salt)";
        return false;
    }
    *out = cl;
    return true;
}

}  // namespace bwserver
