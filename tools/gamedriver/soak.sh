#!/usr/bin/env bash
# Soak runs of the driver's player bot (run from the repository, after a build):
#   tools/gamedriver/soak.sh [PLAYS] [KILLED] [DRIVER]
# 1. PLAYS play-throughs (default 20) in one process, one new player after another: the resident
#    memory after each ending, the leak reports of the log at exit, any sanitizer report.
# 2. KILLED play-throughs (default 3), each from an empty folder, in processes killed with
#    SIGKILL at random moments and started again until the bot reaches the ending: after every
#    kill the profile must load (no damaged-file line) and the finished scenes never fewer than
#    before the kill (until the ending, which starts the game over).
# DRIVER is the driver to use (default build/test/gamedriver, the sanitizer build). The bot's seed
# is fixed, the kill moments come from $RANDOM (set SOAK_SEED to repeat them; SOAK_KILL_MAX is the
# longest time between kills in seconds, by default 6 for a release driver and 40 for others).
set -uo pipefail
cd "$(dirname "$0")/../.."
PLAYS=${1:-20}
KILLED=${2:-3}
DRIVER=${3:-build/test/gamedriver}
DATA=$(dirname "$DRIVER")/data
RANDOM=${SOAK_SEED:-$$}
# A whole play-through takes a few seconds in a release build and about a minute in the sanitizer
# build: kills come sooner in the first, so that the game is stopped in every part of it.
case "$DRIVER" in
*release*) KILL_MAX=${SOAK_KILL_MAX:-6} ;;
*) KILL_MAX=${SOAK_KILL_MAX:-40} ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
user() { echo "$1/Quillfen Games/Reef Runner"; }
run() { # HOME SCRIPT OUT
    HOME="$1" XDG_DATA_HOME="$1" XDG_RUNTIME_DIR="$1" "$DRIVER" --data "$DATA" --frame-ms 40 "$2" >"$3" 2>&1
}
failed=0

echo "== $PLAYS play-throughs in one process"
mkdir -p "$work/one"
echo "bot 7 0 $PLAYS" >"$work/one.txt"
start=$(date +%s)
run "$work/one" "$work/one.txt" "$work/one.out"
status=$?
echo "exit status $status after $(($(date +%s) - start)) s"
grep "^Memory after play" "$work/one.out"
grep -A12 "^Bot report" "$work/one.out" | tail -n +2 | grep "play-throughs"
# "Memory LABEL: N KiB (heap in use N KiB, free in the heap N KiB)"
memory() { grep -o "$1 [0-9]* KiB" | grep -o '[0-9]*'; }
first=$(grep "^Memory after play 1:" "$work/one.out" | memory ':')
last=$(grep "^Memory after play" "$work/one.out" | tail -1 | memory ':')
[ -n "$first" ] && [ -n "$last" ] && echo "resident memory: first $first KiB, last $last KiB ($((100 * (last - first) / first))% more)"
first=$(grep "^Memory after play 1:" "$work/one.out" | memory 'use')
last=$(grep "^Memory after play" "$work/one.out" | tail -1 | memory 'use')
# (A sanitizer build's allocator is not glibc's: its heap figures are not comparable, maybe 0.)
[ -n "$first" ] && [ -n "$last" ] && [ "$first" -gt 0 ] && echo "heap in use: first $first KiB, last $last KiB ($((100 * (last - first) / first))% more)"
log="$(user "$work/one")/log.txt"
if grep -q "WARNING: Some" "$log"; then echo "LEAK REPORT:"; grep -A5 "WARNING: Some" "$log"; failed=1; fi
if grep -q "ERROR: AddressSanitizer\|runtime error:" "$work/one.out"; then echo "SANITIZER REPORT"; failed=1; fi
[ "$status" = 0 ] || failed=1

for n in $(seq 1 "$KILLED"); do
    echo "== play-through $n, killed at random moments"
    home="$work/killed$n"
    mkdir -p "$home"
    echo "bot 7" >"$work/k.txt"
    done_before=0
    kills=0
    while :; do
        HOME="$home" XDG_DATA_HOME="$home" XDG_RUNTIME_DIR="$home" "$DRIVER" --data "$DATA" --frame-ms 40 "$work/k.txt" >"$work/k.out" 2>&1 &
        pid=$!
        # A moment in the next 0.3 to KILL_MAX s.
        sleep "$((RANDOM % KILL_MAX)).$((3 + RANDOM % 7))"
        if kill -0 "$pid" 2>/dev/null; then
            kill -9 "$pid"
            wait "$pid" 2>/dev/null
            kills=$((kills + 1))
        else
            wait "$pid"
            grep -q "game finished: yes" "$work/k.out" && break
            echo "the bot ended without the ending:"; tail -5 "$work/k.out"; failed=1; break
        fi
        # The ending starts the game over for the player: a run killed after it is a finished
        # play-through, and its progress is rightly back at zero.
        if grep -q "RRS_STATE_SHOWMENU" "$(user "$home")/log.txt" 2>/dev/null; then
            echo "the ending was reached before kill $kills"
            break
        fi
        profiles="$(user "$home")/profiles.xml"
        done_now=$(grep -o '="[^"]*complete[^"]*"' "$profiles" 2>/dev/null | wc -l)
        if [ "$done_now" -lt "$done_before" ]; then
            echo "PROGRESS LOST after kill $kills: $done_before -> $done_now scenes complete"; failed=1
        fi
        done_before=$done_now
        if grep -q "damaged\|moved aside" "$(user "$home")/log.txt" 2>/dev/null; then
            echo "A DAMAGED FILE after kill $kills:"; grep "damaged\|moved aside" "$(user "$home")/log.txt"; failed=1
        fi
    done
    echo "finished after $kills kills; scenes complete seen before the last start: $done_before"
done
[ "$failed" = 0 ] && echo "SOAK PASSED" || echo "SOAK FAILED"
exit "$failed"
