# Top-level commands. Each one first installs what is missing (scripts/setup.sh).
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 20
CMAKE_GEN := -G Ninja

.PHONY: setup configure build test bench fuzz play format clean

setup:
	@sh scripts/setup.sh

configure: setup
	@cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DBW_SANITIZE=ON \
	    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" > build.configure.log || (cat build.configure.log; exit 1)
	@rm -f build.configure.log

build: configure
	@cmake --build build -j $(JOBS)

# Every test, under AddressSanitizer and UndefinedBehaviorSanitizer: a
# sanitizer report aborts the test, which fails the run.
test: build
	@cd build && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --output-on-failure --timeout 300 -j $(JOBS)

bench: setup
	@cmake -S . -B build-release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DBW_TESTS=OFF > /dev/null
	@cmake --build build-release -j $(JOBS)
	@set -e; for b in build-release/bin/bench_*; do \
	    [ -x "$$b" ] || continue; echo "== $$b"; "$$b"; done
	@echo "== the play-through: the new player's session, an hour of game time"
	@start=$$(date +%s.%N); \
	    sh scripts/play.sh build-release --session new --play-seconds 3600 --steps battle > build-release/bench_play.log 2>&1; \
	    status=$$?; end=$$(date +%s.%N); \
	    grep -E "battle: (summary|[0-9]+ stage clears)|session ended|play-through" build-release/bench_play.log; \
	    awk -v s="$$start" -v e="$$end" 'BEGIN { printf "play-through wall time: %.2f s (goal: under 3 s)\n", e - s }'; \
	    [ "$$status" -eq 0 ] || { echo "the play-through failed, see build-release/bench_play.log"; exit 1; }

fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DBW_FUZZ=ON -DBW_BENCH=OFF > /dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@set -e; for t in $$(cat build-fuzz/fuzz_targets.txt); do \
	    mkdir -p build-fuzz/corpus/$$t; \
	    echo "== fuzz_$$t for $(FUZZ_SECONDS) s"; \
	    build-fuzz/bin/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	        build-fuzz/corpus/$$t tests/fuzz/corpus/$$t; \
	done

# The play-through: the stand-in server on a free loopback port and two
# headless sessions against it, the new player's and the veteran's, each from
# a cold start through the title and its play steps.
play: build
	@sh scripts/play.sh build

format:
	@find core engine platform app ui play battle_ui server tools tests bench \
	    -name '*.h' -o -name '*.cpp' | xargs -r clang-format -i

clean:
	@rm -rf build build-release build-fuzz
