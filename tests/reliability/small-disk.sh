#!/usr/bin/env bash
# Runs the small-disk tests of TEST_PROGRAM on a small tmpfs of their own, mounted in a
# user namespace (no privileges needed where user namespaces are allowed). Exits 77
# (skipped) with the reason when no such file system can be mounted.
set -u
program=${1:?usage: small-disk.sh TEST_PROGRAM}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
if ! unshare -rm true 2>/dev/null; then
  echo "skipped: this machine allows no user namespace (unshare -rm), so no tmpfs can be mounted"
  exit 77
fi
exec unshare -rm bash -c '
  disk=$(mktemp -d "${TMPDIR:-/tmp}/corvantis-small-disk-XXXXXX")
  if ! mount -t tmpfs -o size=1m tmpfs "$disk"; then
    echo "skipped: a tmpfs cannot be mounted here"; exit 77
  fi
  CORVANTIS_SMALL_DISK=$disk "$0" --gtest_filter="SmallDiskTest.*"
  rc=$?
  umount "$disk"; rmdir "$disk"
  exit $rc' "$program"
