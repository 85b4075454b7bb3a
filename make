#!/usr/bin/env bash
# make for a system that may not have it yet (./make run, ./make test): make
# itself is installed first when missing, as tools/setup installs the rest,
# then runs in this directory with the same arguments.
set -euo pipefail
cd "$(dirname "$0")"
command -v make >/dev/null 2>&1 || tools/setup make
exec make "$@"
