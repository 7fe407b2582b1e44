#!/usr/bin/env bash
# The service unit: systemd-analyze checks its syntax (the program paths point into a temporary
# folder, since the unit names the installed place), and the settings that keep the server up
# and confined are all there.
#   systemd_unit_test.sh <unit file> [systemd-analyze]
set -euo pipefail
# A template unit (name@.service) is checked as its instance for port 9001, and takes its port
# from the instance name.
unit="$1" analyze="${2:-}"
name="$(basename "$unit")" start="ExecStart=/opt/vorna-server/VornaServer --headless" checked="$name"
if [[ "$name" == *@.service ]]; then
  start="$start %i" checked="${name%@.service}@9001.service"
fi

missing=0
for line in "Restart=always" "RestartSec=1" "$start" "User=vorna" \
            "NoNewPrivileges=yes" "ProtectSystem=strict" "PrivateTmp=yes" "ProtectHome=yes" \
            "ProtectKernelTunables=yes" "RestrictAddressFamilies=AF_INET AF_INET6 AF_UNIX" "LimitNOFILE=65536"; do
  grep -qxF "$line" "$unit" || { echo "missing in the unit: $line"; missing=1; }
done
grep -q '^ReadWritePaths=' "$unit" || { echo "missing in the unit: ReadWritePaths="; missing=1; }
[ "$missing" -eq 0 ] || exit 1

if [ -z "$analyze" ] || ! command -v "$analyze" >/dev/null; then
  echo "systemd-analyze not found: syntax not checked"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/opt/lib" "$work/opt/apps" "$work/opt/vcls" "$work/opt/publics"
printf '#!/bin/sh\n' > "$work/opt/VornaServer"
chmod +x "$work/opt/VornaServer"
sed "s#/opt/vorna-server#$work/opt#g" "$unit" > "$work/$name"
# Without systemd as PID 1 only the unit itself can be checked; any complaint fails the test.
out="$("$analyze" verify "$work/$checked" 2>&1 || echo "exit code $?")"
if [ -n "$out" ]; then
  echo "$out"
  exit 1
fi
echo "unit ok"
