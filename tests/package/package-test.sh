#!/usr/bin/env bash
# The built Debian packages as a centre uses them: checked (lintian, the desktop entries,
# the software centres' metadata), installed with apt-get, the sample course found
# registered for the machine, the installed workshop started by a user who is not root
# on a private X display to its first window, a course compiled and registered there
# with the installed cvcourse, then the packages purged and nothing of them left.
# Installs with apt-get: run as root. Usage: package-test.sh PACKAGE_DIR
set -u
dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
packages=(corvantis corvantis-course-tools corvantis-teacher corvantis-course-office-basics)
user=nobody
W=$(mktemp -d "${TMPDIR:-/tmp}/corvantis-package-XXXXXX")
# A run that fails half-way leaves the machine without the packages it installed.
installed_here=""
finish() {
  [ -n "$installed_here" ] && DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "${packages[@]}" >/dev/null 2>&1
  rm -rf "$W"
}
trap finish EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "== $*"; }

[ "$(id -u)" -eq 0 ] || fail "installs packages with apt-get: run as root (make package-test)"
debs=()
for p in "${packages[@]}"; do
  deb=$(ls "$dir/${p}_"*.deb 2>/dev/null | tail -n 1)
  [ -n "$deb" ] || fail "no ${p}_*.deb in $dir (make package)"
  debs+=("$deb")
done
installed() { dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null | grep -qx installed; }
for p in "${packages[@]}"; do
  installed "$p" && fail "$p is installed already: the test would not see what its packages leave (apt-get purge ${packages[*]})"
done

step "lintian"
lintian --fail-on error --tag-display-limit 0 "${debs[@]}" >"$W/lintian.log" 2>&1 ||
  { cat "$W/lintian.log" >&2; fail "lintian reports errors"; }
grep -E '^[EW]: ' "$W/lintian.log" || true

step "desktop entries and software centre metadata, as packaged"
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$W/contents"; done
entries=("$W"/contents/usr/share/applications/*.desktop)
metainfo=("$W"/contents/usr/share/metainfo/*.metainfo.xml)
[ ${#entries[@]} = 2 ] && [ -f "${entries[0]}" ] || fail "expected two desktop entries, found: ${entries[*]}"
[ ${#metainfo[@]} = 2 ] && [ -f "${metainfo[0]}" ] || fail "expected two metainfo files, found: ${metainfo[*]}"
desktop-file-validate "${entries[@]}" || fail "desktop-file-validate"
appstreamcli validate --no-net "${metainfo[@]}" || fail "appstreamcli validate"
for entry in "${entries[@]}"; do
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  [ -x "$W/contents$exec_line" ] || fail "$(basename "$entry") starts $exec_line, which no package holds"
done

step "apt-get install"
# apt-get takes an argument with a slash in it for a package file.
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${debs[@]}" >"$W/apt.log" 2>&1 ||
  { cat "$W/apt.log" >&2; installed_here=1; fail "apt-get install"; }
installed_here=1
for p in "${packages[@]}"; do
  installed "$p" || fail "$p is not installed after apt-get install"
  dpkg -L "$p" >"$W/$p.files" || fail "dpkg -L $p"
done

step "the sample course is registered for the machine"
machine=$(CORVANTIS_REGISTRY=/var/lib/corvantis/registry.db cvcourse courses)
[ "$machine" = "OFFICE	/usr/share/corvantis/courses/office-basics" ] ||
  fail "the machine's courses: expected OFFICE at /usr/share/corvantis/courses/office-basics, got '$machine'"
# The course's own programs are where its database says.
platforms=$(sqlite3 /usr/share/corvantis/courses/office-basics/Course.mdb "select distinct DefPath from Platform where DefPath like '/%'")
[ "$platforms" = "/usr/share/corvantis/courses/office-basics/bin" ] ||
  fail "the installed course's platforms name $platforms, not its own bin/"

step "the installed workshop, as $user on a private X display"
# What the user needs of the source tree is copied where the user may read it: a
# checkout under root's home is not.
home=$W/user
mkdir -p "$home" "$W/src/tests" "$W/src/courses" && chown "$user" "$home" && chmod 755 "$W"
cp -r "$src/tests/desktop" "$src/tests/e2e" "$src/tests/package" "$W/src/tests/"
cp -r "$src/courses/office-basics" "$W/src/courses/"
chmod -R a+rX "$W/src"
runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 TMPDIR="$home" \
  "$W/src/tests/desktop/run-under-xvfb.sh" dbus-run-session -- "$W/src/tests/package/as-a-user.sh" "$W/src" ||
  fail "the installed workshop as $user"

step "apt-get purge"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "${packages[@]}" >"$W/apt.log" 2>&1 ||
  { cat "$W/apt.log" >&2; fail "apt-get purge"; }
installed_here=""
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)
  [ -z "$status" ] || [ "$status" = not-installed ] || fail "$p is left behind as $status"
done

step "nothing left"
left=()
for p in "${packages[@]}"; do
  while read -r path; do
    # Directories shared with the system (/usr/bin, /usr/share/man/man1) stay; ours go.
    if [ -d "$path" ] && [ ! -L "$path" ]; then
      case "$path" in *corvantis*) left+=("$path") ;; esac
    elif [ -e "$path" ] || [ -L "$path" ]; then
      left+=("$path")
    fi
  done <"$W/$p.files"
done
# What the maintainer scripts made, beside what dpkg lists.
for path in /var/lib/corvantis/registry.db /usr/lib/corvantis /usr/share/corvantis; do
  [ -e "$path" ] && ! printf '%s\n' "${left[@]}" | grep -qx "$path" && left+=("$path")
done
[ ${#left[@]} = 0 ] || fail "left after the purge: ${left[*]}"
echo "PASS"
