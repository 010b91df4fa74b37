/*
 * Times single operations on Number: addition, multiplication by another Number and by a float,
 * comparison, and conversion to text with and without a cached result. Operands are built before
 * each loop, and results go to DoNotOptimize so that the compiler can't drop the work.
 */
#include <benchmark/benchmark.h>

#include "core/number.h"

namespace {

void BM_NumberAdd(benchmark::State& state) {
    Number a(1234567, 3);
    Number b(7654321, 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a + b);
    }
}
BENCHMARK(BM_NumberAdd);

void BM_NumberMultiplyNumber(benchmark::State& state) {
    Number a(1234567, 3);
    Number b(4567, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a * b);
    }
}
BENCHMARK(BM_NumberMultiplyNumber);

void BM_NumberMultiplyFloat(benchmark::State& state) {
    Number a(1234567, 3);
    float factor = 1234.5f;
    for (auto _ : state) {
        benchmark::ClobberMemory();
        benchmark::DoNotOptimize(a * factor);
    }
}
BENCHMARK(BM_NumberMultiplyFloat);

void BM_NumberCompare(benchmark::State& state) {
    Number a(1234567, 3);
    // Differs from a only in the last digit of the first argument, so the equal second arguments
    // can't settle the comparison.
    Number b(1234568, 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a < b);
    }
}
BENCHMARK(BM_NumberCompare);

void BM_NumberGetStringCached(benchmark::State& state) {
    Number a(1234567, 3);
    // Called once before timing so that the loop finds the text already cached.
    a.getString();
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.getString());
    }
}
BENCHMARK(BM_NumberGetStringCached);

void BM_NumberGetStringUncached(benchmark::State& state) {
    Number a(1234567, 3);
    for (auto _ : state) {
        a.cachedUnit = -1;  // as if the value had just changed
        benchmark::DoNotOptimize(a.getString());
    }
}
BENCHMARK(BM_NumberGetStringUncached);

}  // namespace
