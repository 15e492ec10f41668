# Thin wrapper over CMake and Ninja; everything is built in build/.
BUILD := build
CMAKE_FLAGS ?=

.PHONY: all build run test bench fuzz clean

all: build

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD)

# Builds the reader and starts it on the book it carries.
run:
	@scripts/ensure-deps
	@$(MAKE) --no-print-directory build
	cd books/guide && $(CURDIR)/$(BUILD)/tome

# Builds everything and runs every test: unit, end-to-end in tmux, and a short
# fuzz run; the last line says what passed.
test:
	@scripts/ensure-deps
	@$(MAKE) --no-print-directory build
	@scripts/run-tests.sh $(CURDIR)/$(BUILD) 45

bench:
	@scripts/ensure-deps
	@$(MAKE) --no-print-directory build
	bench/run.sh

fuzz:
	@scripts/ensure-deps
	scripts/fuzz.sh 600

clean:
	rm -rf $(BUILD) build-fuzz
