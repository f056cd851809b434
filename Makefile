# The two commands of the README: `make run` and `make test`. Everything is incremental: CMake and
# Ninja rebuild what changed, Vite runs only when the interface's sources changed.
SHELL := /bin/bash
NATIVE := build/native
WASM := build/wasm
UI_DIST := build/ui-dist
JOBS ?= $(shell nproc)
export NODE_PATH := /usr/share/nodejs
UI_SOURCES := $(shell find ui -type f -not -path 'ui/public/*' 2>/dev/null) vite.config.ts package-lock.json tsconfig.json

.PHONY: all setup native wasm ui run models test test-native test-wasm test-unit test-e2e bench fuzz clean

all: native

setup:
	@scripts/setup.sh

$(NATIVE)/build.ninja:
	cmake -S . -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=Release

$(WASM)/build.ninja:
	emcmake cmake -S . -B $(WASM) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch"

wasm: $(WASM)/build.ninja
	cmake --build $(WASM) -j $(JOBS) --target all

$(UI_DIST)/.stamp: $(UI_SOURCES) $(WASM)/engine/engine.wasm scripts/make-mockups.mjs
	node scripts/make-mockups.mjs
	npx vite build --logLevel warn
	touch $@

ui: wasm
	@$(MAKE) --no-print-directory $(UI_DIST)/.stamp

native: ui $(NATIVE)/build.ninja
	cmake --build $(NATIVE) -j $(JOBS)

# The AI models (never in git): assembled into models/, the folder the host falls back to.
models:
	node scripts/assemble_models.mjs models

run: setup native
	@ls models/*.onnx >/dev/null 2>&1 || { echo "make run: models/ está vazio; montando os modelos de IA (make models)"; $(MAKE) --no-print-directory models || echo "make run: sem os modelos de IA; a remoção de fundo automática dirá como instalá-los"; }
	$(NATIVE)/host/kolmipro-desktop

test: setup native
	ctest --test-dir $(NATIVE) --output-on-failure -j 2
	ctest --test-dir $(WASM) --output-on-failure
	npx tsc -p . --noEmit
	node scripts/check-import-cycles.mjs ui
	npx vitest run
	node --test --test-concurrency=1 tests/e2e/

bench: native
	node bench/run.mjs

fuzz:
	@command -v clang++ >/dev/null && dpkg-query -W libclang-rt-14-dev >/dev/null 2>&1 || { SUDO=""; [ "$$(id -u)" -ne 0 ] && SUDO=sudo; $$SUDO apt-get install -y -qq clang libclang-rt-14-dev; }
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DKP_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build/fuzz -j $(JOBS)
	scripts/run-fuzzers.sh build/fuzz

clean:
	rm -rf build
