#!/usr/bin/env bash
# The documents as `cmake --install` lays them out (the build directory is
# the argument): every relative link of every installed Markdown file leads
# to an installed file, so that the README read from share/doc/codebook has
# no dead links.
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/codebook-docs.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
docs=$prefix/share/doc/codebook
[ -f "$docs/README.md" ] || { echo "no README.md in $docs" >&2; exit 1; }
status=0
while IFS= read -r page; do
  dir=$(dirname "$page")
  # Markdown links and images: ](target) without a scheme or a bare anchor.
  while IFS= read -r target; do
    target=${target%%#*}
    [ -n "$target" ] || continue
    if [ ! -e "$dir/$target" ]; then
      echo "${page#"$docs"/}: $target is not installed" >&2
      status=1
    fi
  done < <(grep -o '](\([^)]*\))' "$page" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*:' || true)
done < <(find "$docs" -name '*.md')
exit $status
