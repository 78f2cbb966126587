#!/bin/sh
# Runs a command on a private virtual X display with the openbox window manager, then
# stops both. Usage: run-under-xvfb.sh [--no-wm] COMMAND [ARGUMENT...]
# --no-wm leaves the display without a window manager, as some kiosk sessions are.
set -u

with_wm=1
if [ "${1:-}" = "--no-wm" ]; then
  with_wm=0
  shift
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/corvantis-xvfb-XXXXXX")
xvfb_pid=""
wm_pid=""

stop() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$wm_pid" ] && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

fail() {
  echo "run-under-xvfb: $*" >&2
  for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }; done
  exit 1
}

# The server picks a free display itself and writes its number once it accepts clients.
# A client may still reach another server there: one of a neighbouring test that is
# ending (it gives up its lock file before its sockets) answers no request of ours. The
# display counts once the root window answers; else a new server is started. The server
# does not reset when that first client leaves, which would turn away the next one.
start_xvfb() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >>"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  tries=0
  until [ -s "$work/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
    tries=$((tries + 1))
    [ "$tries" -gt 200 ] && fail "Xvfb gave no display within 10 s"
    sleep 0.05
  done
  DISPLAY=":$(head -n 1 "$work/display")"
  export DISPLAY
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -gt 40 ] && return 1
    sleep 0.05
  done
}
attempt=1
until start_xvfb; do
  echo "run-under-xvfb: display $DISPLAY did not answer, starting another server" >&2
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  attempt=$((attempt + 1))
  [ "$attempt" -gt 3 ] && fail "no display of Xvfb answered"
  sleep 1
done
# The programs under test are X clients here, whatever the calling tests use.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

if [ "$with_wm" = 1 ]; then
  HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox did not start"
    tries=$((tries + 1))
    [ "$tries" -gt 200 ] && fail "openbox did not come up within 10 s"
    sleep 0.05
  done
fi

"$@"
