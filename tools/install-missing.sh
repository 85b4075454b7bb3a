# Sourced by the set-up scripts (tools/setup, tools/windows, tools/package):
# a script names what it needs with need_command and need_file, then
# install_missing installs every missing Debian package in one apt-get run,
# as root, or says what to install. Quiet and quick when everything is there.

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
