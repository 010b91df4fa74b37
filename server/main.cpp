// brackwater-server: the stand-in game server on 127.0.0.1.
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "server/command_line.h"
#include "server/game_server.h"

namespace {

// Takes the folder from the running executable's own path, since argv[0] may be a bare name found
// through PATH; argv[0] serves only when the link cannot be read. "/opt/bw/bin/server" gives
// "/opt/bw/bin".
std::string ProgramDir(const char* argv0) {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string(argv0);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

// Exits with 2 for a bad command line, 1 when the server cannot start, and 0 after help or a
// normal stop.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bwserver::CommandLine cl;
    std::string error;
    if (!bwserver::ParseCommandLine(args, ProgramDir(argv[0]),
                                    std::getenv(bwserver::kSaltEnvironmentVariable), &cl, &error)) {
        std::fprintf(stderr, "brackwater-server: %s\n", error.c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(bwserver::UsageText().c_str(), stdout);
        return 0;
    }

    // Block the stop signals before any thread starts, so that only the wait
    // below receives them; a closed peer must not end the process.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // Set before the server is built, because the constructor takes the options by value. Flushing
    // each line makes it show at once when stdout is a pipe or file.
    cl.options.log = [](const std::string& line) {
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    };
    bwserver::GameServer server(cl.options);
    if (!server.Start(&error)) {
        std::fprintf(stderr, "brackwater-server: %s\n", error.c_str());
        return 1;
    }
    // Printed only after Start, because with port 0 the real port is known once the socket is
    // bound.
    std::fprintf(stdout, "brackwater-server listening on %s (port %d)\n", server.BaseUrl().c_str(),
                 server.Port());
    std::fprintf(stdout, "data folder %s, seed folder %s, salt from %s%s\n",
                 cl.options.data_dir.c_str(), cl.options.seed_dir.c_str(), cl.salt_source.c_str(),
                 cl.options.control ? ", control endpoint /__control" : "");
    if (cl.options.pinned_clock) {
        std::fprintf(stdout, "clock pinned: Unix time %lld at wall time %lld\n",
                     cl.options.pinned_clock->instant, cl.options.pinned_clock->wall);
    }
    std::fflush(stdout);

    int signal_number = 0;
    // The main thread sleeps here while the server's threads work. As sigwait returns the signal
    // in ordinary code, not in a handler, printing and joining threads in Stop are allowed
    // afterwards.
    sigwait(&stop, &signal_number);
    std::fprintf(stdout, "brackwater-server stopping\n");
    server.Stop();
    return 0;
}
