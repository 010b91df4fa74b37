#include "server/command_line.h"

namespace bwserver {

namespace {

constexpr int kDefaultPort = 8765;

bool IsSalt(const std::string& salt) {
    if (salt.size() != 8) {
        return false;
    }
    for (char c : salt) {
        if (c < 'a' || c > 'z') {
            return false;
        }
    }
    return true;
}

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
           "                environment variable BW_REQUEST_HASH_SALT; else the built-in default,\n"
           "                which the game uses too. It is never printed.\n"
           "  --fault FAULT arm a fault at start (repeatable): KIND[,count=N][,action=NAME|NO]\n"
           "                [,path=FILE][,ms=N][,code=N] with KIND one of delay (ms=), drop,\n"
           "                http500, not_json, result (code=), truncate (downloads),\n"
           "                wrong_checksum (the version check). count=-1: until cleared.\n"
           "  --no-control  do not serve the loopback control endpoint POST /__control\n"
           "  --help        this text\n"
           "\n"
           "One line per request goes to standard output. Stop with Ctrl-C.\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, const std::string& program_dir,
                      const char* salt_env, CommandLine* out, std::string* error) {
    CommandLine cl;
    cl.options.port = kDefaultPort;
    cl.options.data_dir = program_dir + "/../server-data";
    cl.options.seed_dir = program_dir + "/../seed";
    bool salt_given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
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
            cl.help = true;
        } else if (arg == "--port") {
            long long port = -1;
            if (!value(&v)) {
                return false;
            }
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
            if (!IsSalt(v)) {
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
        } else if (arg == "--no-control") {
            cl.options.control = false;
        } else {
            *error = "unknown argument " + arg + " (see --help)";
            return false;
        }
    }
    if (!salt_given) {
        if (salt_env != nullptr && *salt_env != '\0') {
            if (!IsSalt(salt_env)) {
                *error = std::string(kSaltEnvironmentVariable) + " must be 8 lower-case letters";
                return false;
            }
            cl.options.salt = salt_env;
            cl.salt_source = kSaltEnvironmentVariable;
        } else {
            cl.options.salt = kDefaultRequestSalt;
            cl.salt_source = "built-in default";
        }
    }
    *out = cl;
    return true;
}

}  // namespace bwserver
