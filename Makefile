# Thin wrapper over CMake and Ninja; everything is built in build/.
BUILD := build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all build run test bench fuzz install uninstall deb clean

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

# Builds everything and runs every test: unit, end-to-end in tmux and a short fuzz
# run; then builds with the other compiler in Release and runs the unit tests
# there. Warnings are errors in both. The last line says what passed.
test:
	@scripts/ensure-deps
	cmake -S . -B $(BUILD) -G Ninja -DTOME_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)
	@scripts/run-tests.sh $(CURDIR)/$(BUILD) 45

bench:
	@scripts/ensure-deps
	@$(MAKE) --no-print-directory build
	bench/run.sh

fuzz:
	@scripts/ensure-deps
	scripts/fuzz.sh 600

# Into $(DESTDIR)$(PREFIX); uninstall removes what the last install wrote. The
# record is our own: cpack (make deb) writes CMake's manifest too.
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX) --strip
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(BUILD)/installed-files.txt

uninstall:
	cmake -DMANIFEST=$(BUILD)/installed-files.txt -P scripts/uninstall.cmake

deb: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(BUILD)-clang build-fuzz
