# Sourced by tools/package and tools/fresh-debian: how both build a fresh,
# minimal Debian 12 root with mmdebstrap, from this machine's apt sources so
# that it comes from the same mirror. Needs root.

# This machine's apt sources, one file a line.
fresh_root_sources() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$file" ] && echo "$file"
  done
  return 0
}

# fresh_root VARIANT TARGET [MMDEBSTRAP-OPTION...]: Debian 12 of that
# variant into TARGET (a directory, a tarball or /dev/null with hooks). The
# bound keeps a stuck mirror from holding CI; a root takes a minute or two.
fresh_root() {
  local variant=$1 target=$2 sources
  mapfile -t sources < <(fresh_root_sources)
  timeout --kill-after=30 900 mmdebstrap --mode=root --variant="$variant" \
    --dpkgopt=force-unsafe-io --aptopt='Acquire::Languages "none"' \
    "${@:3}" bookworm "$target" "${sources[@]}"
}
