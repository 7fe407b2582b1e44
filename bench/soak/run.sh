#!/usr/bin/env bash
# Soak benchmark: a real VornaServer on a free loopback port, 1,000 live instances of the e2e
# application, 1,000 button clicks a second through keep-alive HTTP connections for the given
# minutes (default 10); the resident set every 30 s must stay within 10 % after the first minute,
# and no answer may fail.
#   bench/soak/run.sh [minutes] [instances] [events/s]
# VORNA_BUILD_DIR picks the build folder (default build/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${VORNA_BUILD_DIR:-$root/build}"
minutes="${1:-10}" instances="${2:-1000}" rate="${3:-1000}"

cmake --build "$build" --target VornaServer vorna_test_e2e vorna_bench_soak -j 2 >/dev/null

work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The program folder: the executable, the libraries, the e2e application as myapp and its renderers.
modules="$build/tests/e2e/modules"
cp "$build/program/VornaServer" "$work/"
ln -s "$build/program/lib" "$work/lib"
mkdir -p "$work/apps" "$work/vcls" "$work/publics" "$work/dist"
cp "$modules/apps/e2eapp_base.dll" "$work/apps/myapp.dll"
for r in vntform vntbutton vntlabel vntedit; do cp "$modules/vcls/$r.dll" "$work/vcls/"; done
# Every instance comes from this one loopback address: lift the per-client cap above the count.
echo "{\"max_instances_per_client\": $((instances + 100)), \"max_instances\": $((instances + 100))}" >"$work/config.json"

driver="$build/bench/soak/vorna_bench_soak"
port="$("$driver" --free-port)"
(cd "$work" && QT_QPA_PLATFORM=offscreen exec ./VornaServer "$port" 2>"$work/server.log" >/dev/null) &
server_pid=$!
for _ in $(seq 1 200); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { echo "soak: the server did not start"; cat "$work/server.log"; exit 1; }
  sleep 0.1
done

echo "soak: $(date -u '+%Y-%m-%d %H:%M UTC'), $minutes min at $rate events/s over $instances instances, port $port, server pid $server_pid"
"$driver" "$port" "$server_pid" "$minutes" "$instances" "$rate"
