#pragma once
// The command line of brackwater-server.
#include <string>
#include <vector>

#include "server/game_server.h"

namespace bwserver {

struct CommandLine {
    ServerOptions options;
    bool help = false;
    std::string salt_source;  // "--salt" or the environment variable
};

// `program_dir` is the executable's folder: the default data and seed
// folders are beside it (<dir>/../server-data and <dir>/../seed, which is
// where the build puts the seed). `salt_env` is the environment's salt, or
// null. False with a message on a bad argument, and when neither gives a
// salt (except for --help).
bool ParseCommandLine(const std::vector<std::string>& args, const std::string& program_dir,
                      const char* salt_env, CommandLine* out, std::string* error);

std::string UsageText();

}  // namespace bwserver
