#!/usr/bin/env bash
# Runs the Windows test programs under wine, all on one private Xvfb display and one fresh prefix
# per test run (a wine process's first start on a new display costs seconds; later ones do not).
#   run_under_wine.sh --setup STATE    fresh prefix STATE/prefix, Xvfb started, wine warmed up
#   run_under_wine.sh --cleanup STATE  ends this prefix's wine processes and the Xvfb
#   run_under_wine.sh --run STATE PROGRAM [ARGS]
set -euo pipefail

export WINEDEBUG=-all
# No prompts to install Mono or Gecko (nothing here needs .NET or an HTML engine), and no menu
# entries written into the user's desktop folders.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

mode="$1"
state="$2"
shift 2
export WINEPREFIX="$state/prefix"

case "$mode" in
  --setup)
    start=$(date +%s)
    "$0" --cleanup "$state" || true
    rm -rf "$state"
    mkdir -p "$state"
    # Xvfb picks a free display number and writes it to the file on descriptor 3.
    setsid Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$state/display" \
      </dev/null >/dev/null 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 1 100); do
      [ -s "$state/display" ] && break
      sleep 0.1
    done
    if [ ! -s "$state/display" ]; then
      echo "Xvfb did not start" >&2
      exit 1
    fi
    export DISPLAY=":$(tr -d '[:space:]' <"$state/display")"
    wine wineboot --init </dev/null >/dev/null 2>&1
    # One virtual desktop for every program: with no window manager on the display, wine waits
    # seconds for each top-level window it hides or destroys; inside its own desktop it does not.
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 2560x1600 /f \
      </dev/null >/dev/null 2>&1
    wineserver -w </dev/null >/dev/null 2>&1
    # Kept running until --cleanup, so that each test program does not start wine's services anew.
    # Nothing that outlives this script may hold its output open: CTest waits for it to close.
    wineserver -p </dev/null >/dev/null 2>&1
    wine reg query 'HKCU\Software\Wine\Explorer' </dev/null >/dev/null 2>&1
    echo "wine prefix ready and display $DISPLAY warmed up in $(( $(date +%s) - start )) s"
    ;;
  --cleanup)
    if [ -d "$WINEPREFIX" ]; then
      wineserver -k 2>/dev/null || true
    fi
    if [ -s "$state/xvfb.pid" ]; then
      kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
      rm -f "$state/xvfb.pid"
    fi
    ;;
  --run)
    if [ ! -d "$WINEPREFIX/drive_c" ] || [ ! -s "$state/display" ]; then
      echo "no wine prefix or display in $state (the WineSetup test makes them)" >&2
      exit 1
    fi
    export DISPLAY=":$(tr -d '[:space:]' <"$state/display")"
    exec wine "$@"
    ;;
  *)
    echo "usage: $0 --setup|--cleanup|--run STATE [PROGRAM ARGS...]" >&2
    exit 2
    ;;
esac
