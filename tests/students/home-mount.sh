#!/usr/bin/env bash
# Runs the roster tests that need a /home of their own (a user's home directory that is
# not the tester's) on a tmpfs mounted over /home in a user namespace (no privileges
# needed where user namespaces are allowed). Exits 77 (skipped) with the reason when no
# such file system can be mounted.
set -u
program=${1:?usage: home-mount.sh TEST_PROGRAM}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
if ! unshare -rm true 2>/dev/null; then
  echo "skipped: this machine allows no user namespace (unshare -rm), so /home cannot be replaced"
  exit 77
fi
exec unshare -rm bash -c '
  if ! mount -t tmpfs -o size=1m tmpfs /home; then
    echo "skipped: a tmpfs cannot be mounted over /home here"; exit 77
  fi
  CORVANTIS_OWN_HOME_MOUNT=1 "$0" --gtest_filter="*HomeMount*"' "$program"
