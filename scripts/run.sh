#!/usr/bin/env bash
# Installs what is missing, builds, starts the local account server (unless one already answers
# on its port) and starts the application against it. Without a display it runs on a virtual one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" debug
build="$root/build/debug"
app="$build/bundle/telmora_remote"

port=8443
# Accounts and devices of local runs survive a restart of the server.
data="${XDG_DATA_HOME:-$HOME/.local/share}/com.telmora.dorvel/devserver"
if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  "$build/devserver/devserver" --port "$port" --data-dir "$data" >"$build/devserver.log" 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null || true' EXIT
  for _ in $(seq 1 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    if ! kill -0 "$server" 2>/dev/null; then
      cat "$build/devserver.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "Local account server on https://localhost:$port (data: $data, log: $build/devserver.log)" >&2
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running on a virtual X display." >&2
  xvfb-run -a -s "-screen 0 1920x1080x24" "$app" "$@"
else
  "$app" "$@"
fi
