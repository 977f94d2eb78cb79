#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts it on the simulated instrument.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMORA_RUN_BUILD:-"$here/build"}
# The run on a virtual display below starts this script again; it was set up and built already.
if [ -z "${LUMORA_RUN_READY:-}" ]; then
  "$here/scripts/deps.sh"
  "$here/scripts/build.sh" "$build" RelWithDebInfo -DLUMORA_SANITIZE=OFF -DLUMORA_TESTS=OFF -DLUMORA_BENCH=OFF
fi
bin="$build/out/bin"

# Without a display (a server, a container) the suite runs on a virtual one.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  LUMORA_RUN_READY=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi

sim_pid=""
if [ -x "$bin/lumora-instrument" ]; then
  "$bin/lumora-instrument" --default &
  sim_pid=$!
  trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait 2>/dev/null || true' EXIT
fi
"$bin/Zentrivo" "$@"
