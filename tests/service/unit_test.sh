#!/usr/bin/env bash
# The systemd unit as the package installs it: systemd's own checker passes it, and it keeps its
# sandbox. `unit_test.sh UNIT KDX`.
set -euo pipefail
unit=$1 kdx=$2
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is missing: the unit cannot be checked"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The unit names the installed kdx; the check runs it against this build's.
sed "s|^ExecStart=[^ ]*/kdx |ExecStart=$kdx |" "$unit" >"$work/kdx-serve.service"
grep -q "^ExecStart=$kdx serve --listen 127.0.0.1:" "$work/kdx-serve.service" || { echo "ExecStart does not start kdx serve on loopback"; exit 1; }
systemd-analyze verify --man=no "$work/kdx-serve.service"
for setting in KillMode=mixed DynamicUser=yes NoNewPrivileges=yes ProtectSystem=strict ProtectHome=yes PrivateTmp=yes \
               PrivateDevices=yes CapabilityBoundingSet= "RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6" \
               SystemCallFilter=@system-service; do
  grep -qx "$setting" "$unit" || { echo "the unit lacks $setting"; exit 1; }
done
echo "kdx-serve.service: verified"
