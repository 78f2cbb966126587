#!/bin/sh
# Runs a command inside a private headless Wayland compositor, as on a student's Wayland
# desktop, then stops it.
# Usage: run-under-wayland.sh weston|mutter|kwin [--no-xwayland] [--screenshooter] COMMAND [ARGUMENT...]
# The compositor gets a runtime directory of its own; the command sees its Wayland
# display (an absolute path, so that a command that moves XDG_RUNTIME_DIR still finds
# it) and, unless --no-xwayland, the compositor's XWayland display with the
# compositor's own X window manager on it. --no-xwayland leaves no X server reachable
# at all. --screenshooter (Weston) lets weston-screenshooter photograph the output. A
# compositor that does not come up fails the run with its log.
set -u

compositor=${1:-}
shift
xwayland=1
screenshooter=""
while :; do
  case "${1:-}" in
    --no-xwayland) xwayland=0 ;;
    --screenshooter) screenshooter=1 ;;
    *) break ;;
  esac
  shift
done
case "$compositor" in
  weston | mutter | kwin) ;;
  *) echo "usage: run-under-wayland.sh weston|mutter|kwin [--no-xwayland] [--screenshooter] COMMAND [ARGUMENT...]" >&2; exit 2 ;;
esac

# The size of a small laptop screen: the bar and the labs' windows must fit on it.
width=1024
height=768
work=$(mktemp -d "${TMPDIR:-/tmp}/corvantis-wayland-XXXXXX")
run_dir=$work/run
mkdir -m 700 "$run_dir"
socket=wayland-corvantis
log=$work/$compositor.log
server_pid=""

stop() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

fail() {
  echo "run-under-wayland: $*" >&2
  [ -s "$log" ] && { echo "--- $compositor's log" >&2; cat "$log" >&2; }
  exit 1
}

# The X server picks its display number by the lock files in /tmp, and listens in
# /tmp/.X11-unix, which a machine without any X server yet lacks.
if [ "$xwayland" = 1 ] && [ ! -d /tmp/.X11-unix ]; then
  mkdir -m 1777 /tmp/.X11-unix 2>/dev/null || [ -d /tmp/.X11-unix ] || fail "cannot create /tmp/.X11-unix"
fi

# The X display the compositor serves, once the X window manager answers on it: the
# one whose lock file holds the compositor's (or its X server's) process ID.
wait_for_x_wm() {
  tries=0
  until [ -n "${DISPLAY:-}" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    kill -0 "$1" 2>/dev/null || fail "$compositor ended before its X window manager came up"
    tries=$((tries + 1))
    [ "$tries" -gt 600 ] && fail "no X window manager on $compositor's XWayland display within 30 s"
    if [ -z "${DISPLAY:-}" ]; then
      for lock in /tmp/.X*-lock; do
        [ -f "$lock" ] || continue
        owner=$(tr -d ' \n' <"$lock" 2>/dev/null)
        if [ "$owner" = "$1" ] || grep -qs "^PPid:[[:space:]]*$1\$" "/proc/$owner/status"; then
          number=${lock#/tmp/.X}
          DISPLAY=":${number%-lock}"
          export DISPLAY
        fi
      done
    fi
    sleep 0.05
  done
}

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$run_dir" XDG_SESSION_TYPE=wayland

if [ "$compositor" = weston ]; then
  xwayland_option=""
  [ "$xwayland" = 1 ] && xwayland_option=--xwayland
  # A window is photographed as the part of the output that changed when it was shown:
  # nothing else may change meanwhile, neither the panel's clock nor a window fading in
  # or out.
  photo_options=""
  if [ -n "$screenshooter" ]; then
    printf '[shell]\npanel-position=none\nanimation=none\nclose-animation=none\nstartup-animation=none\n' >"$work/weston.ini"
    photo_options="--debug --config=$work/weston.ini"
  fi
  # No idle time: the shell would lock the screen in the middle of a long test. The
  # software renderer draws the output, as on a machine without a GPU; without it
  # nothing is drawn and there is nothing to photograph.
  weston --backend=headless-backend.so --use-pixman $xwayland_option --socket="$socket" --width="$width" \
    --height="$height" --idle-time=0 $photo_options --log="$log" >>"$log" 2>&1 &
  server_pid=$!
  tries=0
  until [ -S "$run_dir/$socket" ]; do
    kill -0 "$server_pid" 2>/dev/null || fail "weston did not start"
    tries=$((tries + 1))
    [ "$tries" -gt 200 ] && fail "weston gave no Wayland display within 10 s"
    sleep 0.05
  done
  export WAYLAND_DISPLAY="$run_dir/$socket" XDG_CURRENT_DESKTOP=weston
  # The X server starts on the first X client; asking for the window manager starts it.
  [ "$xwayland" = 1 ] && wait_for_x_wm "$server_pid"
  "$@"
  exit $?
fi

# Mutter and KWin end with the command they run as their session, on a session bus of
# its own as GNOME and Plasma have it; the command's status comes back through a file,
# and its messages go out with its output, apart from the compositor's own.
status=$work/status
cat >"$work/session" <<'EOF'
work=$1 xwayland=$2
shift 2
export WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
if [ "$xwayland" = 1 ]; then
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    tries=$((tries + 1))
    [ "$tries" -gt 600 ] && { echo "no X window manager on XWayland within 30 s" >"$work/status"; exit 1; }
    sleep 0.05
  done
else
  unset DISPLAY
fi
"$@" 2>&1
echo $? >"$work/status"
EOF

if [ "$compositor" = mutter ]; then
  export XDG_CURRENT_DESKTOP=GNOME
  no_x11=""
  [ "$xwayland" = 0 ] && no_x11=--no-x11
  dbus-run-session -- mutter --headless --virtual-monitor "${width}x${height}" --wayland-display="$socket" $no_x11 \
    -- sh "$work/session" "$work" "$xwayland" "$@" 2>>"$log" &
else
  export XDG_CURRENT_DESKTOP=KDE
  # KWin's file capability (to raise its own limits) makes the kernel refuse to start it
  # where the session may not hold that capability, as in containers: a copy without it
  # runs the same. Its Qt platform is built in and serves only a program of its name.
  kwin=$(command -v kwin_wayland) || fail "kwin_wayland is not installed"
  mkdir "$work/bin" && cp "$kwin" "$work/bin/kwin_wayland" || fail "cannot copy $kwin"
  # KWin starts its session from one command line, the command's words travel in a file;
  # and it keeps the session's output to itself, which goes out through descriptor 9.
  printf '%s\0' "$@" >"$work/command"
  printf '#!/bin/sh\nexec xargs -0 -a "%s/command" sh "%s/session" "%s" %s >&9\n' "$work" "$work" "$work" "$xwayland" >"$work/start"
  chmod +x "$work/start"
  xwayland_option=""
  [ "$xwayland" = 1 ] && xwayland_option=--xwayland
  dbus-run-session -- "$work/bin/kwin_wayland" --virtual $xwayland_option --socket="$socket" --width="$width" \
    --height="$height" --exit-with-session="$work/start" 9>&1 >>"$log" 2>&1 &
fi
server_pid=$!
wait "$server_pid"
server_pid=""
[ -s "$status" ] || fail "$compositor ended without running the command"
code=$(cat "$status")
case "$code" in
  '' | *[!0-9]*) fail "$code" ;;
esac
exit "$code"
