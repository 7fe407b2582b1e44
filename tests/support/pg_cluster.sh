#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for tests, on loopback only.
#   pg_cluster.sh start <dir> <port> <user> <password> <database>
#       Creates <dir> (which must not exist yet), a cluster in it listening on 127.0.0.1:<port>
#       with its socket in <dir>/sock, and a login <user>/<password> owning <database>.
#   pg_cluster.sh stop <dir>
#       Stops that cluster (only its own postmaster) and removes <dir>.
# Exit code 77 when no PostgreSQL server binaries are installed.
set -euo pipefail

bin_dir() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
  if [ -z "$d" ] || [ ! -x "$d/initdb" ] || [ ! -x "$d/pg_ctl" ]; then
    echo "pg_cluster: no PostgreSQL server binaries under /usr/lib/postgresql" >&2
    exit 77
  fi
  echo "$d"
}

# The server refuses to run as root: run its tools as the postgres user then.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

cmd=${1:-}
case "$cmd" in
start)
  dir=$2 port=$3 user=$4 password=$5 database=$6
  bin=$(bin_dir)
  mkdir "$dir" "$dir/sock"
  chmod 700 "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown -R postgres: "$dir"; fi
  as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
    --encoding=UTF8 --locale=C >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -k $dir/sock -c listen_addresses=127.0.0.1" start >/dev/null \
    || { cat "$dir/server.log" >&2; exit 1; }
  sql_password=${password//\'/\'\'}
  as_owner "$bin/psql" -q -v ON_ERROR_STOP=1 -h "$dir/sock" -p "$port" -U postgres -d postgres \
    -c "CREATE ROLE \"$user\" LOGIN PASSWORD '$sql_password'" \
    -c "CREATE DATABASE \"$database\" OWNER \"$user\"" >/dev/null
  ;;
stop)
  dir=$2
  [ -d "$dir/data" ] || { rm -rf "$dir"; exit 0; }
  bin=$(bin_dir)
  if ! as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1; then
    # pg_ctl could not stop it: end only this cluster's postmaster, by the pid it recorded.
    if [ -f "$dir/data/postmaster.pid" ]; then
      pid=$(head -n 1 "$dir/data/postmaster.pid")
      [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start <dir> <port> <user> <password> <database> | stop <dir>" >&2
  exit 2
  ;;
esac
