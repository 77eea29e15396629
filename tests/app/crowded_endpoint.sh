#!/usr/bin/env bash
# A crowd at the running copy's endpoint (silent clients and one that sends a
# byte a second): a second copy still finds the first and exits 0, and
# --close-running closes the first at once.
#   crowded_endpoint.sh EXE CROWD [SILENT_CLIENTS]
set -euo pipefail
exe=$1
crowd=$2
clients=${3:-16}
dir=$(mktemp -d)
pid=
crowdpid=
cleanup() {
  [ -n "$crowdpid" ] && kill "$crowdpid" 2>/dev/null
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$dir/run CORVELLA_REGISTRY=$dir/registry.reg
mkdir -m 700 "$XDG_RUNTIME_DIR"
sock=$XDG_RUNTIME_DIR/corvella/instance.sock
fail() { echo "crowded_endpoint: $*" >&2; exit 1; }
ms() { echo $(( $(date +%s%N) / 1000000 )); }

"$exe" --headless 2>"$dir/first.err" &
pid=$!
for _ in $(seq 100); do [ -S "$sock" ] && break; sleep 0.1; done
[ -S "$sock" ] || fail "the first copy never listened"

"$crowd" "$sock" "$clients" >"$dir/crowd.out" &
crowdpid=$!
for _ in $(seq 100); do grep -q '^ready' "$dir/crowd.out" 2>/dev/null && break; sleep 0.1; done
grep -q '^ready' "$dir/crowd.out" || fail "the crowd never gathered"
sleep 0.3  # the crowd is in, and the trickler has begun

start=$(ms)
timeout 10 "$exe" --headless 2>"$dir/second.err" || fail "the second copy did not find the first: $(cat "$dir/second.err")"
second=$(( $(ms) - start ))
kill -0 "$pid" 2>/dev/null || fail "the first copy ended"

start=$(ms)
timeout 10 "$exe" --close-running || fail "--close-running failed"
status=0
wait "$pid" || status=$?
pid=
closed=$(( $(ms) - start ))
[ "$status" -eq 0 ] || fail "the first copy exited $status"
# Bounded loosely for a loaded machine; a copy that waits on its clients
# takes many seconds or is not found at all.
[ "$closed" -lt 3000 ] || fail "closing took $closed ms"
echo "crowded_endpoint: $clients silent clients and a trickler: second copy done in $second ms, closed in $closed ms"
