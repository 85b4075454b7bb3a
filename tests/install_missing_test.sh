#!/usr/bin/env bash
# tools/install-missing.sh (its path is the argument): how the missing
# Debian packages are installed, or what the user is told to install, as
# root, as a user whose sudo can run, as one whose sudo would need a password
# nobody can type, and as one without sudo; then prune_other_platforms on a
# node_modules folder with modules for other systems. Stand-ins for id,
# apt-get and sudo record what would have run.
set -euo pipefail
helper=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/bin-sudo"
ln -s "$(command -v env)" "$work/bin/env"
printf '#!/bin/sh\necho "$FAKE_UID"\n' >"$work/bin/id"
printf '#!/bin/sh\necho "apt-get $*" >>"$FAKE_LOG"\n' >"$work/bin/apt-get"
printf '#!/bin/sh\n[ "$1" = -n ] && exit "$FAKE_SUDO_STATUS"\necho "sudo" >>"$FAKE_LOG"\nexec "$@"\n' \
  >"$work/bin-sudo/sudo"
chmod +x "$work/bin/id" "$work/bin/apt-get" "$work/bin-sudo/sudo"

failures=0
# uid | sudo on PATH (1) | sudo -n's status | status | message | what ran
while IFS='|' read -r uid has_sudo sudo_status want_status want_err want_log; do
  path=$work/bin
  [ "$has_sudo" = 1 ] && path=$work/bin-sudo:$path
  rm -f "$work/log"
  touch "$work/log"
  status=0
  FAKE_UID=$uid FAKE_SUDO_STATUS=$sudo_status FAKE_LOG=$work/log PATH=$path \
    "$BASH" -c 'source "$1"; want make g++; want make; install_missing' _ "$helper" \
    </dev/null >"$work/out" 2>"$work/err" || status=$?
  got_log=$(grep -v -- '-qq$' "$work/log" | tr '\n' ';' || true)
  if [ "$status" != "$want_status" ] || [ "$(cat "$work/err")" != "$want_err" ] ||
      [ "$got_log" != "$want_log" ] || [ -s "$work/out" ]; then
    printf 'uid %s, sudo %s (-n: %s):\n  status %s, want %s\n  stderr "%s"\n  want   "%s"\n  ran "%s"\n  want "%s"\n' \
      "$uid" "$has_sudo" "$sudo_status" "$status" "$want_status" "$(cat "$work/err")" \
      "$want_err" "$got_log" "$want_log"
    failures=$((failures + 1))
  fi
done <<'TABLE'
0|0|0|0|Устанавливаю недостающие пакеты Debian: make g++ (apt update && apt install make g++)|apt-get install -y -qq -o DPkg::Lock::Timeout=600 make g++;
0|1|0|0|Устанавливаю недостающие пакеты Debian: make g++ (apt update && apt install make g++)|apt-get install -y -qq -o DPkg::Lock::Timeout=600 make g++;
1000|1|0|0|Нужны пакеты Debian: make g++. Устанавливаю через sudo: sudo apt update && sudo apt install make g++|sudo;sudo;apt-get install -y -qq -o DPkg::Lock::Timeout=600 make g++;
1000|1|1|1|Нужны пакеты Debian: make g++. Установите их и повторите команду: sudo apt update && sudo apt install make g++|
1000|0|0|1|Нужны пакеты Debian: make g++. Установите их от имени root и повторите команду: su -c 'apt update && apt install make g++'|
TABLE

# npm's rules for "os", "cpu" and "libc" on this machine (Linux, glibc, and
# this processor), on scoped and nested modules; they need Node.js, which
# `make test` installs.
if ! command -v node >/dev/null 2>&1; then
  [ -z "${CODEBOOK_REQUIRE_TOOLS:-}" ] || { echo "node is missing" >&2; exit 1; }
  [ "$failures" -eq 0 ] || exit 1
  echo "node is missing: prune_other_platforms not tested" >&2
  exit 77
fi
arch=$(node -p process.arch)
modules=$work/node_modules
module() {
  mkdir -p "$modules/$1"
  echo "$2" >"$modules/$1/package.json"
}
module @x/glibc "{\"os\": [\"linux\"], \"cpu\": [\"$arch\"], \"libc\": [\"glibc\"]}"
module @x/musl "{\"os\": [\"linux\"], \"cpu\": [\"$arch\"], \"libc\": [\"musl\"]}"
module @x/windows '{"os": ["win32"], "cpu": ["x64"]}'
module @x/not-here "{\"cpu\": [\"!$arch\"]}"
module plain '{}'
module plain/node_modules/inner-musl '{"libc": ["musl"]}'
module plain/node_modules/inner-any '{"os": ["!win32"]}'
(source "$helper" && prune_other_platforms "$modules")
kept=$(cd "$modules" && find . -name package.json -printf '%h\n' | sort | tr '\n' ' ')
want_kept="./@x/glibc ./plain ./plain/node_modules/inner-any "
if [ "$kept" != "$want_kept" ]; then
  printf 'prune_other_platforms kept "%s", want "%s"\n' "$kept" "$want_kept"
  failures=$((failures + 1))
fi
exit $((failures > 0))
