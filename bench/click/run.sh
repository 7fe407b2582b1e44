#!/usr/bin/env bash
# The click benchmark: a real VornaServer (headless, pinned to core 0) serving a form of 20
# standard controls, loaded by wrk (pinned to core 1) through real HTTP on loopback; prints every
# figure with its goal and whether it is met.
#   bench/click/run.sh [seconds per figure=10]
# VORNA_BUILD_DIR picks the build folder (default build/). Exit code 0 when every figure was
# measured without a wrong answer or socket error (goals missed do not fail the run).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${VORNA_BUILD_DIR:-$root/build}"
seconds="${1:-10}"
live=100             # instances the clicks go to
many=10000           # live instances of the large-count figure
idle_count=2000      # idle keep-alive connections
idle_limit=30        # seconds the opener may take
static_path=/dist/vornapost.js

for tool in wrk nginx taskset; do
  command -v "$tool" >/dev/null || { echo "click: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
[ "$(nproc)" -ge 2 ] || { echo "click: needs two cores (server on 0, load on 1)"; exit 1; }
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [seconds per figure=10]"; exit 2; }
targets=(VornaServer vorna_renderers vorna_web vorna_bench_click vorna_bench_click_app)
if ! built="$(cmake --build "$build" --target "${targets[@]}" -j 2 2>&1)"; then
  echo "$built" | tail -30; exit 1
fi

work="$(mktemp -d)"
server_pid="" nginx_pid="" idle_pid="" many_pid=""
stop() { # pid: ends one process this script started
  if [ -n "$1" ]; then kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; fi
}
cleanup() {
  stop "$idle_pid"; stop "$nginx_pid"; stop "$many_pid"; stop "$server_pid"
  rm -rf "$work"
}
trap cleanup EXIT
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true   # 2,000 idle connections and their server ends

# The program folder: the executable, the libraries, the bench application as /click, the standard
# renderers it uses, and dist/ for the static file.
tool="$build/bench/click/vorna_bench_click"
cp "$build/program/VornaServer" "$work/"
ln -s "$build/program/lib" "$work/lib"
mkdir -p "$work/apps" "$work/vcls" "$work/publics"
cp "$build/bench/click/modules/apps/click.dll" "$work/apps/click.dll"
for r in vntform vntlabel vntbutton vntedit vntcheckbox vntpanel; do cp "$build/program/vcls/$r.dll" "$work/vcls/"; done
cp -r "$build/program/dist" "$work/dist"
static_bytes="$(stat -c %s "$work$static_path")"
# Every instance comes from 127.0.0.1: lift both instance caps above what the run creates.
echo '{"max_instances": 10000000, "max_instances_per_client": 10000000, "manager_port": 0}' >"$work/config.json"

port="$("$tool" free-port)"
(cd "$work" && exec taskset -c 0 ./VornaServer --headless "$port" >"$work/server.out" 2>"$work/server.log") &
server_pid=$!
wait_listening() { # port pid name
  for _ in $(seq 1 200); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
  echo "click: $3 did not start"; cat "$work/server.log" "$work/nginx/error.log" 2>/dev/null | tail -20; exit 1
}
wait_listening "$port" "$server_pid" "the server"
url="http://127.0.0.1:$port"
busy_pid=$server_pid
rss_kib() { awk -v page="$(getconf PAGESIZE)" '{ printf "%d", $2 * page / 1024 }' "/proc/$1/statm"; }   # pid

echo "click: $(date -u '+%Y-%m-%d %H:%M UTC'), $seconds s per figure," \
     "server pid $server_pid on core 0, port $port, wrk on core 1"
echo "click: load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

failures=0
fmt() { echo "$1" | sed -e ':a' -e 's/\B[0-9]\{3\}\>/,&/' -e 'ta'; }   # 12345 -> 12,345
# How core 0 was used during a figure: the serving process's CPU time (busy_pid names it) and
# everything else that ran there (other processes, kernel work), each as a share of the figure's
# time. Under full load the server should have nearly all of it; a large "other" share means the
# machine was busy and the figure is low for that reason. Requests per CPU second of the server
# tell what it does with a core of its own (when the load keeps it busy).
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }   # user + system
core0_ticks() { awk '/^cpu0 / { print $2 + $3 + $4 + $7 + $8 + $9 }' /proc/stat; }  # not idle
hz="$(getconf CLK_TCK)"
share() { awk -v t="$1" -v hz="$hz" -v s="$2" 'BEGIN { printf "%.0f", (s > 0 && t > 0 ? 100 * t / hz / s : 0) }'; }
# wrk for the given time: connections, path, seconds, then the script's arguments. Sets requests,
# bad, errors, elapsed (seconds), rate (per second), p50 and p99 (microseconds), busy (core 0 use)
# and per_cpu (requests per CPU second of the server). A run with wrong answers or socket errors
# counts as failed and prints what it saw. An answer that takes 30 s is a socket error (wrk's
# timeout); shorter waits count in the latency, among them a connection's first request waiting
# for the server to take it from a full listen queue (the kernel retries after 1 s, 3 s, ...).
load() {
  local connections=$1 path=$2 duration=$3; shift 3
  local out="$work/wrk.out" line ticks core0 wall
  ticks="$(cpu_ticks "$busy_pid")" core0="$(core0_ticks)" wall="$(date +%s%N)"
  taskset -c 1 wrk -t1 -c"$connections" -d"${duration}s" --timeout 30s -s "$here/load.lua" "$url$path" -- "$@" \
    >"$out" 2>&1 || true
  ticks=$(($(cpu_ticks "$busy_pid") - ticks)) core0=$(($(core0_ticks) - core0))
  wall="$(awk -v a="$wall" -v b="$(date +%s%N)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')"
  line="$(grep '^result ' "$out" | tail -1)"
  if [ -z "$line" ]; then
    echo "click: wrk gave no result:"; cat "$out"; failures=$((failures + 1))
    requests=0 bad=0 errors=1 elapsed=0 rate=0 p50=0 p99=0 busy=- per_cpu=0
    return
  fi
  eval "$(echo "$line" | sed -e 's/^result //' -e 's/socket_errors=/errors=/' -e 's/_us=/=/g')"
  rate="$(awk -v r="$requests" -v s="$elapsed" 'BEGIN { printf "%.0f", (s > 0 ? r / s : 0) }')"
  per_cpu="$(awk -v r="$requests" -v t="$ticks" -v hz="$hz" 'BEGIN { printf "%.0f", (t > 0 ? r * hz / t : 0) }')"
  busy="server $(share "$ticks" "$wall") % ($(fmt "$per_cpu") per CPU s), other $(share $((core0 - ticks)) "$wall") %"
  if [ "$bad" -ne 0 ] || [ "$errors" -ne 0 ]; then
    echo "click: $requests requests, $bad wrong answers, $errors socket errors (not a figure):"
    grep -v '^result ' "$out" | head -20
    failures=$((failures + 1))
  fi
}

rows=()
row() { # figure, measured, core 0 use, goal, met
  rows+=("$1|$2|$3|$4|$5")
}
# "yes" / "no" for a comparison of numbers ("-" without one), or "ERRORS" when the figure's run
# had any.
judge() { # had errors (0/1), awk condition or -
  if [ "$1" -ne 0 ]; then echo "ERRORS"; elif [ "$2" = - ]; then echo "-";
  elif awk "BEGIN { exit !($2) }"; then echo "yes"; else echo "no"; fi
}
had_errors() { [ "$bad" -ne 0 ] || [ "$errors" -ne 0 ] && echo 1 || echo 0; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
latency() { echo "p50 $(fmt "$p50") us, p99 $(fmt "$p99") us"; }

# Live instances, as browsers opening the page create them.
ids="$work/ids"
"$tool" create "$port" /click "$live" "$ids" >/dev/null

# Events over the live instances: a short warm-up, then 1, 10 and 50 connections.
load 10 / 1 click "$ids"
load 1 / "$seconds" click "$ids"
row "events/s, 1 connection" "$(fmt "$rate") ($(latency))" "$busy" ">= 15,000, p99 <= 150 us" \
    "$(judge "$(had_errors)" "$rate >= 15000 && $p99 <= 150")"
load 10 / "$seconds" click "$ids"
row "events/s, 10 connections" "$(fmt "$rate") ($(latency))" "$busy" "-" "$(judge "$(had_errors)" -)"
load 50 / "$seconds" click "$ids"
events50=$rate events50_cpu=$per_cpu
row "events/s, 50 connections" "$(fmt "$rate") ($(latency))" "$busy" ">= 30,000" \
    "$(judge "$(had_errors)" "$rate >= 30000")"

# Idle keep-alive connections (each with one answered GET of the static file), held open while
# the 50-connection clicks run again. Like the 10,000-instance ratio below, this ratio is taken in
# turns (this machine's speed drifts within a minute): four times, a quarter of the figure's time
# of clicks without them, then the 2,000 are opened anew and the same time of clicks runs while
# they stay open. The opening time shown is the slowest of the four openings.
turn=$(awk -v s="$seconds" 'BEGIN { printf "%.0f", (s >= 8 ? s / 4 : 2) }')
open_worst=0 opened_least=$idle_count held_least=$idle_count idle_errors=0
with_req=0 with_s=0 with_ticks=0 without_req=0 without_s=0 without_ticks=0 with_busy=""
for round in 1 2 3 4; do
  t0="$(cpu_ticks "$busy_pid")"
  load 50 / "$turn" click "$ids"
  t1="$(cpu_ticks "$busy_pid")"
  [ "$(had_errors)" -eq 0 ] || idle_errors=1
  without_req=$((without_req + requests)) without_ticks=$((without_ticks + t1 - t0))
  without_s=$(awk -v a="$without_s" -v b="$elapsed" 'BEGIN { print a + b }')

  idle_out="$work/idle$round.out"
  taskset -c 1 "$tool" idle "$port" "$idle_count" "$idle_limit" "$static_path" >"$idle_out" 2>&1 &
  idle_pid=$!
  for _ in $(seq 1 $((idle_limit * 10 + 100))); do
    grep -q '^open ' "$idle_out" && break
    kill -0 "$idle_pid" 2>/dev/null || break
    sleep 0.1
  done
  read -r _ opened _ _ _ open_seconds _ < <(grep '^open ' "$idle_out" || echo "open 0 of 0 in $idle_limit s")
  [ "$opened" -ge "$opened_least" ] || opened_least=$opened
  open_worst=$(awk -v a="$open_worst" -v b="$open_seconds" 'BEGIN { print (b > a ? b : a) }')

  t0="$(cpu_ticks "$busy_pid")"
  load 50 / "$turn" click "$ids"
  t1="$(cpu_ticks "$busy_pid")"
  [ "$(had_errors)" -eq 0 ] || idle_errors=1
  with_req=$((with_req + requests)) with_ticks=$((with_ticks + t1 - t0)) with_busy=$busy
  with_s=$(awk -v a="$with_s" -v b="$elapsed" 'BEGIN { print a + b }')
  stop "$idle_pid"; idle_pid=""
  read -r _ held _ _ < <(grep '^held ' "$idle_out" || echo "held 0 of 0")
  [ "$held" -ge "$held_least" ] || held_least=$held
  sleep 0.2   # the server takes the closes before the next turn
done
row "$(fmt "$idle_count") idle keep-alive connections open" \
    "$(fmt "$opened_least") in $open_worst s (limit $idle_limit s; the slowest of 4 openings)" "-" "all within 2 s" \
    "$(judge 0 "$opened_least == $idle_count && $open_worst <= 2")"
with_rate="$(awk -v r="$with_req" -v s="$with_s" 'BEGIN { printf "%.0f", (s > 0 ? r / s : 0) }')"
without_rate="$(awk -v r="$without_req" -v s="$without_s" 'BEGIN { printf "%.0f", (s > 0 ? r / s : 0) }')"
with_cpu="$(awk -v r="$with_req" -v t="$with_ticks" -v hz="$hz" 'BEGIN { printf "%.0f", (t > 0 ? r * hz / t : 0) }')"
without_cpu="$(awk -v r="$without_req" -v t="$without_ticks" -v hz="$hz" 'BEGIN { printf "%.0f", (t > 0 ? r * hz / t : 0) }')"
measured="$(fmt "$with_rate") = $(ratio "$with_rate" "$without_rate") x without ($(fmt "$without_rate"), in turns of $turn s), per CPU s $(ratio "$with_cpu" "$without_cpu") x"
row "events/s with them open (50 connections)" "$measured (at least $(fmt "$held_least") of them still open at each turn's end)" \
    "last turn: $with_busy" ">= 0.9 x without" \
    "$(judge "$idle_errors" "$with_rate >= 0.9 * $without_rate && $held_least == $opened_least")"

# The static file from the Vorna server and from nginx (1 worker, open file cache, no access
# log), each pinned to core 0. Like the ratios above, taken in turns: four times a quarter of the
# figure's time from each (both run all along; the one not loaded waits idle).
mkdir -p "$work/nginx"
nginx_port="$("$tool" free-port)"
nginx_user=""
[ "$(id -u)" -ne 0 ] || nginx_user="user $(id -un) $(id -gn);"   # as root the worker would become nobody
cat >"$work/nginx/nginx.conf" <<CONF
$nginx_user
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  tcp_nodelay on;
  keepalive_timeout 120s;
  keepalive_requests 1000000;
  open_file_cache max=1000 inactive=60s;
  open_file_cache_valid 60s;
  open_file_cache_min_uses 1;
  types { application/javascript js; text/css css; text/html html; }
  default_type application/octet-stream;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work;
  }
}
CONF
taskset -c 0 nginx -p "$work/nginx" -e "$work/nginx/error.log" -c "$work/nginx/nginx.conf" 2>>"$work/nginx/error.log" &
nginx_pid=$!
wait_listening "$nginx_port" "$nginx_pid" "nginx"
nginx_worker=""   # its one worker
for _ in $(seq 1 50); do
  nginx_worker="$(cut -d' ' -f1 "/proc/$nginx_pid/task/$nginx_pid/children")"
  [ -n "$nginx_worker" ] || { sleep 0.1; continue; }
  break
done
[ -n "$nginx_worker" ] || { echo "click: nginx started no worker"; exit 1; }
url="http://127.0.0.1:$port" busy_pid=$server_pid; load 50 "$static_path" 1 static "$static_bytes"
url="http://127.0.0.1:$nginx_port" busy_pid=$nginx_worker; load 50 "$static_path" 1 static "$static_bytes"
vorna_req=0 vorna_s=0 vorna_ticks=0 nginx_req=0 nginx_s=0 nginx_ticks=0 static_errors=0 static_busy="" nginx_busy=""
for _ in 1 2 3 4; do
  for side in vorna nginx; do
    if [ "$side" = vorna ]; then url="http://127.0.0.1:$port" busy_pid=$server_pid;
    else url="http://127.0.0.1:$nginx_port" busy_pid=$nginx_worker; fi
    t0="$(cpu_ticks "$busy_pid")"
    load 50 "$static_path" "$turn" static "$static_bytes"
    t1="$(cpu_ticks "$busy_pid")"
    [ "$(had_errors)" -eq 0 ] || static_errors=1
    if [ "$side" = vorna ]; then vorna_req=$((vorna_req + requests)) vorna_ticks=$((vorna_ticks + t1 - t0)) static_busy=$busy vorna_s=$(awk -v a="$vorna_s" -v b="$elapsed" 'BEGIN { print a + b }');
    else nginx_req=$((nginx_req + requests)) nginx_ticks=$((nginx_ticks + t1 - t0)) nginx_busy=$busy nginx_s=$(awk -v a="$nginx_s" -v b="$elapsed" 'BEGIN { print a + b }'); fi
  done
done
# The floor of one connection's round trip on this machine: nginx answering the same small file.
# No server can answer one connection's requests with a lower p99 here than this.
url="http://127.0.0.1:$nginx_port" busy_pid=$nginx_worker
load 1 "$static_path" "$seconds" static "$static_bytes"
floor="p50 $(fmt "$p50") us, p99 $(fmt "$p99") us, $(fmt "$rate")/s" floor_errors=$(had_errors)
stop "$nginx_pid"; nginx_pid=""
url="http://127.0.0.1:$port" busy_pid=$server_pid
static_vorna="$(awk -v r="$vorna_req" -v s="$vorna_s" 'BEGIN { printf "%.0f", (s > 0 ? r / s : 0) }')"
static_nginx="$(awk -v r="$nginx_req" -v s="$nginx_s" 'BEGIN { printf "%.0f", (s > 0 ? r / s : 0) }')"
vorna_cpu="$(awk -v r="$vorna_req" -v t="$vorna_ticks" -v hz="$hz" 'BEGIN { printf "%.0f", (t > 0 ? r * hz / t : 0) }')"
nginx_cpu="$(awk -v r="$nginx_req" -v t="$nginx_ticks" -v hz="$hz" 'BEGIN { printf "%.0f", (t > 0 ? r * hz / t : 0) }')"
measured="$(fmt "$static_vorna") = $(ratio "$static_vorna" "$static_nginx") x nginx's $(fmt "$static_nginx") (in turns of $turn s)"
row "static file $static_path ($(fmt "$static_bytes") bytes), 50 connections" \
    "$measured, per CPU s $(ratio "$vorna_cpu" "$nginx_cpu") x" "last turns: $static_busy; nginx ${nginx_busy#server }" \
    ">= 0.9 x nginx" "$(judge "$static_errors" "$static_vorna >= 0.9 * $static_nginx")"
row "reference: nginx, the same file, 1 connection (the round-trip floor)" "$floor" "-" "-" \
    "$(judge "$floor_errors" -)"

# Many live instances, in a second server with a program folder of its own (the first keeps its
# 100): the resident set before and after creating them, then the clicks spread over all of them.
many_dir="$work/many"
mkdir -p "$many_dir"
cp "$work/VornaServer" "$work/config.json" "$many_dir/"
for d in lib apps vcls publics dist; do ln -s "$work/$d" "$many_dir/$d"; done
many_port="$("$tool" free-port)"
(cd "$many_dir" && exec taskset -c 0 ./VornaServer --headless "$many_port" >"$many_dir/server.out" 2>"$many_dir/server.log") &
many_pid=$!
wait_listening "$many_port" "$many_pid" "the second server"
many_ids="$work/many_ids"
"$tool" create "$many_port" /click "$live" "$many_ids" >/dev/null
"$tool" click "$many_port" "$many_ids" >/dev/null
before_kib="$(rss_kib "$many_pid")"
made="$("$tool" create "$many_port" /click $((many - live)) "$many_ids")"   # "<count> <seconds>"
read -r created create_seconds <<<"$made"
# Every instance is clicked once first, as the first 100 were before their figures: an instance's
# first click is not what this figure compares. The memory is read after it, so that it holds what
# an answered instance keeps (the marks of its last answer).
"$tool" click "$many_port" "$many_ids" >/dev/null
after_kib="$(rss_kib "$many_pid")"
per_instance="$(awk -v a="$after_kib" -v b="$before_kib" -v n="$created" 'BEGIN { printf "%.1f", (a - b) / n }')"
# The ratio is taken in turns: a quarter of the figure's time on the server with 100 live, a
# quarter on the one with 10,000, four times each. The speed of this virtual machine drifts by a third within a minute;
# figures taken minutes apart compare that drift, turns compare the servers.
url="http://127.0.0.1:$many_port" busy_pid=$many_pid; load 50 / 1 click "$many_ids"
url="http://127.0.0.1:$port" busy_pid=$server_pid; load 50 / 1 click "$ids"
few_req=0 few_s=0 few_ticks=0 many_req=0 many_s=0 many_ticks=0 turn_errors=0 many_busy=""
for _ in 1 2 3 4; do
  for side in few many; do
    if [ "$side" = few ]; then url="http://127.0.0.1:$port" busy_pid=$server_pid; list="$ids";
    else url="http://127.0.0.1:$many_port" busy_pid=$many_pid; list="$many_ids"; fi
    t0="$(cpu_ticks "$busy_pid")"
    load 50 / "$turn" click "$list"
    t1="$(cpu_ticks "$busy_pid")"
    [ "$(had_errors)" -eq 0 ] || turn_errors=1
    if [ "$side" = few ]; then few_req=$((few_req + requests)) few_ticks=$((few_ticks + t1 - t0)) few_s=$(awk -v a="$few_s" -v b="$elapsed" 'BEGIN { print a + b }');
    else many_req=$((many_req + requests)) many_ticks=$((many_ticks + t1 - t0)) many_s=$(awk -v a="$many_s" -v b="$elapsed" 'BEGIN { print a + b }') many_busy=$busy; fi
  done
done
url="http://127.0.0.1:$port" busy_pid=$server_pid
few_rate="$(awk -v r="$few_req" -v s="$few_s" 'BEGIN { printf "%.0f", (s > 0 ? r / s : 0) }')"
many_rate="$(awk -v r="$many_req" -v s="$many_s" 'BEGIN { printf "%.0f", (s > 0 ? r / s : 0) }')"
few_cpu="$(awk -v r="$few_req" -v t="$few_ticks" -v hz="$hz" 'BEGIN { printf "%.0f", (t > 0 ? r * hz / t : 0) }')"
many_cpu="$(awk -v r="$many_req" -v t="$many_ticks" -v hz="$hz" 'BEGIN { printf "%.0f", (t > 0 ? r * hz / t : 0) }')"
measured="$(fmt "$many_rate") = $(ratio "$many_rate" "$few_rate") x with $live live ($(fmt "$few_rate"), in turns of $turn s), per CPU s $(ratio "$many_cpu" "$few_cpu") x"
row "events/s with $(fmt "$many") live instances (50 connections)" \
    "$measured" "last turn: $many_busy" \
    ">= 0.9 x with $live live" "$(judge "$turn_errors" "$many_rate >= 0.9 * $few_rate")"
row "memory per live instance" \
    "$per_instance KiB (resident $((before_kib / 1024)) -> $((after_kib / 1024)) MiB for $(fmt "$created") more, each clicked once)" "-" \
    "<= 30 KiB" "$(judge 0 "$per_instance <= 30")"
create_rate="$(awk -v n="$created" -v s="$create_seconds" 'BEGIN { printf "%.0f", (s > 0 ? n / s : 0) }')"

# New instances: GETs of the page through 10 connections, each answer a new live instance (on the
# server that holds 10,000).
url="http://127.0.0.1:$many_port" busy_pid=$many_pid
load 10 /click "$seconds" page
url="http://127.0.0.1:$port" busy_pid=$server_pid
row "new instances/s (GET of the page, 10 connections)" "$(fmt "$rate") ($(latency))" "$busy" ">= 3,000" \
    "$(judge "$(had_errors)" "$rate >= 3000")"
row "new instances/s, one after another on 1 connection (to $(fmt "$many") live)" "$(fmt "$create_rate")" "-" "-" "-"

echo "click: load average at end: $(cut -d' ' -f1-3 /proc/loadavg); resident set of the server with $(fmt "$many") live $(($(rss_kib "$many_pid") / 1024)) MiB"
echo
echo "| figure | measured | core 0 use | goal | met |"
echo "|---|---|---|---|---|"
for r in "${rows[@]}"; do
  IFS='|' read -r a b c d e <<<"$r"
  echo "| $a | $b | $c | $d | $e |"
done
if [ "$failures" -ne 0 ]; then
  echo "click: $failures figure run(s) had wrong answers or socket errors: not a valid measurement"
  exit 1
fi
