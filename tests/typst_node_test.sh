#!/bin/sh
# The bundled typesetter, on every release it carries, starts the node that
# tools/ensure-typst set it up with, by its absolute path: a `node` (or any
# other command) planted in the current directory does not run, whether PATH
# holds "." or an empty entry first. Skipped where the bundled typesetter is
# not set up (tools/ensure-typst), unless CODEBOOK_REQUIRE_TOOLS promises it.
set -u
root=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
for planted in node cat sh env; do
  printf '#!/bin/sh\necho planted > "%s/ran-%s"\n' "$dir" "$planted" >"$planted"
  chmod +x "$planted"
done

tested=0
failed=0
for typst in "$root/tools/typst/typst" "$root"/tools/typst/releases/*/typst; do
  [ -f "${typst%/*}/node-path" ] || continue
  for path in ".:$PATH" ":$PATH" "$PATH:" "."; do
    version=$(PATH=$path "$typst" --version 2>&1)
    case $version in
      "typst "*) ;;
      *) echo "$typst with PATH=$path: --version says \"$version\""; failed=1 ;;
    esac
    for ran in ran-*; do
      [ -e "$ran" ] || continue
      echo "$typst with PATH=$path ran the planted ${ran#ran-}"
      rm -f "$ran"
      failed=1
    done
  done
  tested=$((tested + 1))
done
if [ $tested -eq 0 ]; then
  echo "the bundled typesetter is not set up: run tools/ensure-typst"
  [ -n "${CODEBOOK_REQUIRE_TOOLS:-}" ] && exit 1
  exit 77
fi
exit $failed
