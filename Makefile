# Two entry points: `make run` and `make test`. Everything they need is installed by scripts/install-deps.sh.
BUILD      ?= build
TESTBUILD  ?= build-test
FUZZBUILD  ?= build-fuzz
FUZZTIME   ?= 20
JOBS       ?= $(shell nproc)

.PHONY: all deps build run test test-build check tidy format format-check fuzz bench clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD) && ./Calvorin

test-build: deps
	cmake -S . -B $(TESTBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQZ_SANITIZE=ON -DQZ_WERROR=ON
	cmake --build $(TESTBUILD) -j $(JOBS)

# The inner loop: the sanitizer test build and every test, without tidy, the format check or fuzzing.
check: test-build
	cd $(TESTBUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

# clang-tidy (.clang-tidy) over every source file of the test build, in parallel; a finding fails.
# Files that passed unchanged are not checked again (build-test/tidy-cache).
tidy: test-build
	python3 scripts/tidy.py --build $(TESTBUILD) --jobs $(JOBS)

# clang-format (.clang-format): `format` rewrites the files, `format-check` lists those it would change.
format: deps
	bash scripts/format.sh fix
format-check: deps
	bash scripts/format.sh check

# The bounded fuzz run comes first, so the test summary is the last thing printed.
test: format-check tidy
	$(MAKE) fuzz
	cd $(TESTBUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

# libFuzzer over the parsers of outside input (SD-card files, the modem's listings, the help file): clang in its
# own build folder, a bounded run of each target. New inputs go to the build folder's corpus; the
# seeds in tests/fuzz/corpus/<name> stay as they are.
FUZZ_TARGETS ?= sd_format sms_listing rtf_help
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZBUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQZ_FUZZ=ON -DQZ_TESTS=OFF
	cmake --build $(FUZZBUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@set -e; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZBUILD)/corpus/$$t; \
	  echo "== fuzz_$$t"; \
	  $(FUZZBUILD)/fuzz/fuzz_$$t -max_total_time=$(FUZZTIME) -timeout=10 -rss_limit_mb=2048 \
	    -print_final_stats=1 $(FUZZBUILD)/corpus/$$t tests/fuzz/corpus/$$t; \
	done

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benches
	@for b in $(BUILD)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; "$$b" || exit 1; done

clean:
	rm -rf $(BUILD) $(TESTBUILD) $(FUZZBUILD)
