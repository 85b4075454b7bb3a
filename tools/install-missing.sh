# Sourced by the set-up scripts (tools/setup, tools/windows, tools/package,
# tools/ensure-typst): a script names what it needs with need_command,
# need_file or one of the need_* groups below, then install_missing installs
# every missing Debian package in one apt-get run, as root, or says what to
# install. Quiet and quick when everything is there. npm_ci installs the
# pinned npm modules of one folder, the same way everywhere.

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
# npm's chatter on stderr.
npm_ci() {
  (cd "$1" && npm ci --no-audit --no-fund --loglevel=error "${@:2}") >&2
}

install_missing() {
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Please install: ${missing[*]} (sudo apt-get install ${missing[*]})" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  # On a shared machine another installer may hold dpkg's lock for a while.
  apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${missing[@]}" >&2
  missing=()
}
