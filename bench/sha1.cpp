#include <benchmark/benchmark.h>

#include <string>

#include "core/sha1.h"

namespace {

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
