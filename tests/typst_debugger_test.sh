#!/bin/sh
# The bundled typesetter, on every release it carries, opens no debugger
# when it gets SIGUSR1 (Node.js would listen on 127.0.0.1:9229). Each one is
# caught waiting for its input, sent the signal, and then given an empty
# document; nothing may listen on the debugger's port meanwhile, and it must
# not say that a debugger listens. Skipped where the bundled typesetter is
# not installed (npm ci) or /proc cannot show what a process waits in.
set -u
root=$1
dir=$(mktemp -d)
trap 'exec 3>&-; rm -rf "$dir"' EXIT
cd "$dir" || exit 1

# Whether a socket listens on local port 9229 (hex 240D), state 0A.
listening() {
  grep -qi '^ *[0-9]*: [0-9A-F]*:240D [0-9A-F:]* 0A ' /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

tested=0
failed=0
for typst in "$root/tools/typst/typst" "$root"/tools/typst/releases/*/typst; do
  [ -x "$typst" ] || continue
  "$typst" --version >/dev/null 2>&1 || continue
  if listening; then echo "port 9229 already taken; skipped"; exit 77; fi
  rm -f in err
  mkfifo in
  "$typst" compile - out.pdf <in 2>err &
  pid=$!
  exec 3>in
  # Waits (up to a generous minute) until it reads its input: syscall 0 is
  # read on x86-64, and its first argument standard input.
  n=0
  until sed -n 's/^0 0x0 .*/reading/p' /proc/$pid/syscall 2>/dev/null | grep -q reading; do
    n=$((n + 1))
    if [ $n -gt 6000 ] || ! kill -0 $pid 2>/dev/null; then
      echo "$typst: never waited for its input"; exec 3>&-; wait $pid; exit 77
    fi
    sleep 0.01
  done
  kill -USR1 $pid
  # Its debugger would start on a thread of its own while this one waits;
  # the pause only gives a failure time to show, a pass never waits on it.
  sleep 1
  if listening; then
    echo "$typst: something listens on port 9229 after SIGUSR1"
    failed=1
  fi
  exec 3>&-
  wait $pid
  if grep -q 'Debugger listening' err; then
    echo "$typst: opened a debugger:"; cat err
    failed=1
  fi
  tested=$((tested + 1))
done
[ $tested -gt 0 ] || { echo "no bundled typesetter installed"; exit 77; }
exit $failed
