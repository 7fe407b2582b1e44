#!/usr/bin/env bash
# Runs every libFuzzer target for SECONDS seconds each, one after the other on one core:
#   fuzz/run.sh SECONDS [TARGET...]
# A target also stops after VORNA_FUZZ_RUNS executions when that is set (e.g. 10000000).
# Builds with clang (address and undefined-behaviour sanitizers) into build-fuzz/ beside the
# source tree, fuzzes each target from a copy of its seed corpus (fuzz/corpus/<target>/) and
# prints the executions per target. New interesting inputs stay in build-fuzz/corpus/<target>/;
# crashes land in build-fuzz/crashes/<target>/ (fix the fault, then add the input to the seed
# corpus so that ./test replays it).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:?usage: fuzz/run.sh SECONDS [TARGET...]}"
shift || true
build="${VORNA_FUZZ_BUILD_DIR:-$root/build-fuzz}"

# The normal build (scripts/setup.sh) installs everything else; only fuzzing needs clang.
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: installing clang"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq clang
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr,function -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1"
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="" -DCMAKE_C_FLAGS_RELWITHDEBINFO="" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DBUILD_TESTING=OFF -DVORNA_FUZZ=ON >/dev/null
fi
cmake --build "$build" -j "${VORNA_FUZZ_JOBS:-2}" --target fuzz_all

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(http_request message multipart encoders doc_path hint config forwarded_for event_reader)
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
work_tmp="$build/tmp"
summary=()
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$corpus" "$crashes" "$work_tmp"
  rm -rf "${work_tmp:?}"/*
  log="$build/fuzz-$t.log"
  echo "fuzz: $t for $seconds s"
  set +e
  TMPDIR="$work_tmp" "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -runs="${VORNA_FUZZ_RUNS:--1}" \
    -max_len=65536 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$crashes/" "$corpus" "$root/fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  set -e
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)"
  if [ $rc -ne 0 ]; then
    status=1
    summary+=("$t: FAILED after ${runs:-?} executions (exit $rc; see $log and $crashes)")
  else
    summary+=("$t: ${runs:-?} executions, no crash")
  fi
done
rm -rf "${work_tmp:?}"
echo
printf '%s\n' "${summary[@]}"
exit $status
