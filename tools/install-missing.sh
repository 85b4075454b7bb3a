# Sourced by the set-up scripts (tools/setup, tools/windows, tools/package,
# tools/ensure-typst): a script names what it needs with need_command,
# need_file or one of the need_* groups below, then install_missing installs
# every missing Debian package in one apt-get run (as root, or through sudo),
# or says in Russian what to install. Quiet and quick when everything is
# there. npm_ci installs the pinned npm modules of one folder, the same way
# everywhere.

missing=()

# Adds packages to the list, each once.
want() {
  local package
  for package in "$@"; do
    [[ " ${missing[*]} " == *" $package "* ]] || missing+=("$package")
  done
}

# need_command COMMAND PACKAGE...: the packages when COMMAND is not on PATH.
need_command() { command -v "$1" >/dev/null 2>&1 || want "${@:2}"; }

# need_file PATH PACKAGE...: the packages when PATH does not exist.
need_file() { [ -e "$1" ] || want "${@:2}"; }

# The groups more than one script needs.
need_cmake() { need_command cmake cmake; }
need_compiler() {
  need_command g++ g++
  # CMake's default generator writes Makefiles.
  need_command make make
  need_cmake
}
need_gtest() {
  need_file /usr/include/gtest/gtest.h libgtest-dev googletest
  need_file /usr/include/gmock/gmock.h libgmock-dev
}
need_node() {
  need_command node nodejs
  need_command npm npm
}
need_poppler() {
  need_command pdfinfo poppler-utils
  need_command pdftotext poppler-utils
  need_command pdftoppm poppler-utils
  need_command pdffonts poppler-utils
}

# npm_ci DIR [NPM-ARG...]: the modules package-lock.json in DIR pins, with
# npm's chatter on stderr, less those built for another system.
npm_ci() {
  (cd "$1" && npm ci --no-audit --no-fund --loglevel=error "${@:2}") >&2
  prune_other_platforms "$1/node_modules"
}

# prune_other_platforms DIR: removes from the node_modules folder DIR every
# package whose "os", "cpu" or "libc" leaves out this machine. npm before 10
# ignores "libc", so it installs a compiler module for musl beside the one for
# glibc, which then fails the Debian package's library check.
prune_other_platforms() {
  node - "$1" <<'JS'
const fs = require('fs'), path = require('path');
const libc = process.platform !== 'linux' ? undefined
  : process.report.getReport().header.glibcVersionRuntime ? 'glibc' : 'musl';
// npm's rule: a "!name" excludes, any plain name limits to those named.
const allows = (list, value) => !Array.isArray(list) || value === undefined ||
  (!list.includes('!' + value) &&
   (list.every((v) => v.startsWith('!')) || list.includes(value)));
function walk(dir) {
  if (!fs.existsSync(dir)) return;
  for (const name of fs.readdirSync(dir)) {
    const where = path.join(dir, name);
    if (name.startsWith('@')) { walk(where); continue; }
    let meta;
    try { meta = JSON.parse(fs.readFileSync(path.join(where, 'package.json'))); }
    catch { continue; }
    if (allows(meta.os, process.platform) && allows(meta.cpu, process.arch) &&
        allows(meta.libc, libc)) walk(path.join(where, 'node_modules'));
    else fs.rmSync(where, { recursive: true, force: true });
  }
}
walk(process.argv[2]);
JS
}

# How the missing packages are installed, in the words a reader can type.
install_command() {
  local sudo=$1
  echo "${sudo}apt update && ${sudo}apt install ${missing[*]}"
}

# Installs the missing packages: as root by itself, as another user through
# sudo when there is one that can ask for the password (or needs none);
# otherwise says what to install and stops.
install_missing() {
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && { [ -t 0 ] || sudo -n true 2>/dev/null; }; then
      sudo=(sudo)
      echo "Нужны пакеты Debian: ${missing[*]}. Устанавливаю через sudo:" \
        "$(install_command "sudo ")" >&2
    elif command -v sudo >/dev/null 2>&1; then
      echo "Нужны пакеты Debian: ${missing[*]}. Установите их и повторите команду:" \
        "$(install_command "sudo ")" >&2
      exit 1
    else
      echo "Нужны пакеты Debian: ${missing[*]}. Установите их от имени root" \
        "и повторите команду: su -c '$(install_command "")'" >&2
      exit 1
    fi
  else
    echo "Устанавливаю недостающие пакеты Debian: ${missing[*]}" \
      "($(install_command ""))" >&2
  fi
  # Lists are fetched first: a fresh system has none, and apt then finds no
  # package at all. On a shared machine another installer may hold dpkg's
  # lock for a while.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${missing[@]}" >&2
  missing=()
}
