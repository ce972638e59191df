#!/usr/bin/env bash
# Runs a command with no /etc/localtime, in the mount namespace that
# unshare -m made for it: /etc there is an overlay of the machine's without
# the file. Nothing outside the namespace sees the change, and it goes with
# the command.
#
# Usage: without_localtime.sh <empty scratch directory> <command...>
set -euo pipefail
scratch=$1
shift
mount -t tmpfs tmpfs "$scratch"
mkdir "$scratch/upper" "$scratch/work"
mount -t overlay overlay -o "lowerdir=/etc,upperdir=$scratch/upper,workdir=$scratch/work" /etc
rm -f /etc/localtime
exec "$@"
