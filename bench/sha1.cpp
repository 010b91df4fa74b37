// SHA-1 speed: the game's digest of 64 MiB on its chosen path and on the
// portable path, and the same bytes through the system's `sha1sum` (timed as
// a process, from start to its answer), side by side with their ratio.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>

#include "core/sha1.h"

extern char** environ;

namespace {

constexpr size_t kSize = size_t{64} << 20;

const std::string& Data() {
    static const std::string data = [] {
        std::string bytes(kSize, '\0');
        uint32_t x = 2463534242u;  // xorshift: not compressible, not all one byte
        for (size_t i = 0; i < bytes.size(); ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            bytes[i] = static_cast<char>(x);
        }
        return bytes;
    }();
    return data;
}

// The bytes in a temporary file for the system tool; removed at exit.
const std::string& DataFile() {
    static const std::string path = [] {
        std::string pattern = "/tmp/bw_bench_sha1_XXXXXX";
        int fd = ::mkstemp(&pattern[0]);
        if (fd < 0) {
            return std::string();
        }
        const std::string& data = Data();
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = ::write(fd, data.data() + done, data.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        static std::string removeAtExit;
        removeAtExit = pattern;
        std::atexit([] { ::unlink(removeAtExit.c_str()); });
        return done == data.size() ? pattern : std::string();
    }();
    return path;
}

// Runs `sha1sum <file>` and returns its digest in upper case; empty when the
// tool cannot be run or gives no digest.
std::string RunSha1sum(const std::string& file) {
    int out[2];
    if (::pipe(out) != 0) {
        return std::string();
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = "sha1sum";
    std::string path = file;
    char* argv[] = {&program[0], &path[0], nullptr};
    pid_t pid = 0;
    int spawned = ::posix_spawnp(&pid, "sha1sum", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while (spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || text.size() < 40) {
        return std::string();
    }
    std::string digest = text.substr(0, 40);
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return digest;
}

double MegabytesPerSecond(double seconds) {
    return seconds > 0 ? static_cast<double>(kSize) / 1e6 / seconds : 0.0;
}

void Sha1OnPath(benchmark::State& state, bool portable) {
    if (!portable && !SHA1HardwareAvailable()) {
        state.SkipWithError("no SHA instructions on this processor");
        return;
    }
    SHA1ForcePortable(portable);
    const std::string& data = Data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SHA1Hex(data));
    }
    SHA1ForcePortable(false);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.size()));
}

void BM_Sha1_64MiB_Hardware(benchmark::State& state) {
    Sha1OnPath(state, false);
}
BENCHMARK(BM_Sha1_64MiB_Hardware)->Unit(benchmark::kMillisecond);

void BM_Sha1_64MiB_Portable(benchmark::State& state) {
    Sha1OnPath(state, true);
}
BENCHMARK(BM_Sha1_64MiB_Portable)->Unit(benchmark::kMillisecond);

// Each iteration: the game's digest (the path it picks) and one run of the
// system tool on the same bytes; both must agree.
void BM_Sha1_64MiB_AgainstSha1sum(benchmark::State& state) {
    const std::string& data = Data();
    const std::string& file = DataFile();
    if (file.empty() || RunSha1sum(file).empty()) {
        state.SkipWithError("sha1sum is not installed (or the temporary file failed)");
        return;
    }
    double ours = 0;
    double tool = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::string digest = SHA1Hex(data);
        auto t1 = std::chrono::steady_clock::now();
        std::string theirs = RunSha1sum(file);
        auto t2 = std::chrono::steady_clock::now();
        if (digest != theirs) {
            state.SkipWithError("the digests differ");
            return;
        }
        ours += std::chrono::duration<double>(t1 - t0).count();
        tool += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["game_MBps"] = MegabytesPerSecond(ours / n);
    state.counters["sha1sum_MBps"] = MegabytesPerSecond(tool / n);
    state.counters["ratio"] = ours > 0 ? tool / ours : 0.0;
    state.SetLabel(SHA1UsesHardware() ? "game on SHA instructions" : "game on portable code");
}
BENCHMARK(BM_Sha1_64MiB_AgainstSha1sum)->Unit(benchmark::kMillisecond)->Iterations(8);

// The same comparison with the game held to its portable path.
void BM_Sha1_64MiB_PortableAgainstSha1sum(benchmark::State& state) {
    SHA1ForcePortable(true);
    BM_Sha1_64MiB_AgainstSha1sum(state);
    SHA1ForcePortable(false);
}
BENCHMARK(BM_Sha1_64MiB_PortableAgainstSha1sum)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_Sha1OneMiB(benchmark::State& state) {
    std::string data(1 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 131 + 7);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(SHA1Hex(data));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Sha1OneMiB);

}  // namespace
