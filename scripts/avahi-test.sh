#!/usr/bin/env bash
# Runs a command where a private Avahi daemon serves service discovery on
# the loopback interface only: in network and mount namespaces of its own
# (unshare), with lo up and multicast on, a private D-Bus system bus and
# avahi-daemon allowed on lo alone. Nothing is announced on, or read from, a
# real network. Needs root (or the right to make namespaces), unshare, ip,
# dbus-daemon, avahi-daemon and avahi-utils (scripts/install-deps.sh).
#   scripts/avahi-test.sh COMMAND [ARGS...]
# The command sees DRAWLUME_AVAHI_NAMESPACE=1 and DBUS_SYSTEM_BUS_ADDRESS.
set -euo pipefail
if [ "$#" -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
if [ -z "${DRAWLUME_AVAHI_NAMESPACE:-}" ]; then
  export DRAWLUME_AVAHI_NAMESPACE=1
  exec unshare --net --mount --propagation private "$0" "$@"
fi

scratch="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

ip link set lo up
ip link set lo multicast on

# The daemon's pid file and socket folder, private to this mount namespace.
mkdir -p /run/avahi-daemon
mount -t tmpfs tmpfs /run/avahi-daemon

cat >"$scratch/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$scratch/system_bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$scratch/bus.conf" --nofork --nopidfile &
pids+=($!)
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/system_bus"
for _ in $(seq 100); do
  [ -S "$scratch/system_bus" ] && break
  sleep 0.05
done

cat >"$scratch/avahi.conf" <<CONF
[server]
allow-interfaces=lo
use-ipv4=yes
use-ipv6=no
enable-dbus=yes
ratelimit-interval-usec=0
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
publish-addresses=yes
CONF
avahi-daemon --file="$scratch/avahi.conf" --no-drop-root --no-chroot --no-rlimits --no-proc-title &
pids+=($!)
ready=
for _ in $(seq 100); do
  if avahi-browse --all --terminate --parsable >/dev/null 2>&1; then
    ready=1
    break
  fi
  sleep 0.05
done
if [ -z "$ready" ]; then
  echo "avahi-test: the private avahi-daemon did not come up" >&2
  exit 1
fi

"$@"
