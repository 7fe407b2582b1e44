#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs the
# whole CTest suite there (the browser tests and the server processes the tests start included).
#   scripts/sanitize-test.sh [ctest arguments, e.g. -R Hostile]
# VORNA_ASAN_BUILD_DIR moves the build folder; VORNA_ASAN_JOBS sets the build's parallel jobs
# (default: all cores); CTEST_PARALLEL_LEVEL the tests' (default: 1, the instrumented tests are heavy).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VORNA_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${VORNA_ASAN_JOBS:-$(nproc)}"

# Installs what is missing (and the browser-side libraries) without building the normal tree.
VORNA_SETUP_ONLY=1 "$root/scripts/setup.sh"

if [ ! -f "$build/build.ninja" ]; then
  # -O1 keeps the tests fast enough, -g1 (line tables) the stacks readable at a lower build cost.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DVORNA_SANITIZE=address,undefined \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
fi
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure --timeout 900 -j "${CTEST_PARALLEL_LEVEL:-1}" "$@"
