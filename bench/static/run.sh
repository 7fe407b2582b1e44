#!/usr/bin/env bash
# Static files against nginx: the real VornaServer (headless, pinned to core 0) and nginx (one
# worker, pinned to core 0, same folder, same files) are each driven by wrk (pinned to core 1) over
# 50 keep-alive connections, first alone and then with many idle keep-alive connections open (each
# has made one request, as an open page has). Opening those idle connections is timed too: it is
# the burst the listen backlog has to hold.
#   bench/static/run.sh [seconds=10] [idle connections=2000] [connections=50]
# VORNA_BUILD_DIR picks the build folder (default build/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${VORNA_BUILD_DIR:-$root/build}"
seconds="${1:-10}" idle="${2:-2000}" connections="${3:-50}"

for tool in wrk nginx taskset; do
  command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] || { echo "static: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"

cmake --build "$build" --target VornaServer -j 2 >/dev/null

work="$(mktemp -d)"
chmod 755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The program folder, with a small and a larger file under dist/.
cp "$build/program/VornaServer" "$work/"
ln -s "$build/program/lib" "$work/lib"
mkdir -p "$work/apps" "$work/vcls" "$work/publics" "$work/dist"
for i in $(seq 1 64); do printf '.rule%02d { margin: 0 0 %dpx 0; padding: 1px 2px 3px 4px; }\n' "$i" "$i"; done \
  | head -c 4096 >"$work/dist/small.css"
(yes "function f(a) { return a + 1; } // large static file" || true) | head -c 262144 >"$work/dist/large.js"
# Let the files settle, as deployed files have (files changed within the last seconds are read
# from disk on every request).
touch -d '-1 hour' "$work/dist/small.css" "$work/dist/large.js"
sleep 2.2

free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}

wait_listening() {
  for _ in $(seq 1 200); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.05
  done
  echo "static: nothing listens on port $1"
  return 1
}

# Opens $idle connections, each with one request, and holds them until killed. Prints the seconds
# the opening took.
open_idle() {
  local port="$1" started ended
  started=$(date +%s.%N)
  for _ in $(seq 1 "$idle"); do
    exec {fd}<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET /dist/small.css HTTP/1.1\r\nHost: idle\r\n\r\n' >&"$fd"
  done
  ended=$(date +%s.%N)
  echo "$started $ended" | awk '{printf "%.1f\n", $2 - $1}' >"$work/open-$port"
  exec sleep 3600
}

rate() {
  taskset -c 1 wrk -t1 -c"$connections" -d"${seconds}s" "http://127.0.0.1:$1$2" | awk '/Requests\/sec/ {printf "%.0f", $2}'
}

measure() {
  local name="$1" port="$2" path opener
  for path in /dist/small.css /dist/large.js; do
    printf '%-12s %-16s %8s/s alone\n' "$name" "$path" "$(rate "$port" "$path")"
  done
  taskset -c 1 bash -c "$(declare -f open_idle); work=$work idle=$idle; open_idle $port" &
  opener=$!
  pids+=("$opener")
  for _ in $(seq 1 6000); do [ -s "$work/open-$port" ] && break; sleep 0.1; done
  printf '%-12s %d idle connections opened in %s s\n' "$name" "$idle" "$(cat "$work/open-$port" 2>/dev/null || echo '>600')"
  for path in /dist/small.css /dist/large.js; do
    printf '%-12s %-16s %8s/s with %d idle\n' "$name" "$path" "$(rate "$port" "$path")" "$idle"
  done
  kill "$opener" 2>/dev/null || true
  wait "$opener" 2>/dev/null || true
}

echo "static: $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg), wrk -c$connections ${seconds}s, somaxconn $(cat /proc/sys/net/core/somaxconn)"

vport="$(free_port)"
(cd "$work" && QT_QPA_PLATFORM=offscreen exec taskset -c 0 ./VornaServer --headless "$vport" >/dev/null 2>"$work/server.log") &
pids+=($!)
wait_listening "$vport"
measure VornaServer "$vport"

nport="$(free_port)"
mkdir -p "$work/nginx"
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 8192; }
http {
  include /etc/nginx/mime.types;
  access_log off;
  sendfile on;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx;
  proxy_temp_path $work/nginx;
  fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx;
  scgi_temp_path $work/nginx;
  server { listen 127.0.0.1:$nport backlog=1024; root $work; }
}
EOF
taskset -c 0 "$nginx_bin" -e "$work/nginx/error.log" -c "$work/nginx/nginx.conf" -p "$work/nginx" 2>>"$work/nginx/error.log" &
pids+=($!)
wait_listening "$nport"
measure nginx "$nport"
