#!/bin/sh
# The play-through: two headless sessions of the game against one stand-in
# game server.
#   1. The new player: a cold start on an empty data folder, guest play,
#      steps tutorial and battle.
#   2. The returning veteran: its own empty data folder, signed in with the
#      platform account "veteran", whose account the server installs at start
#      from the seed file veteran_account.json.
# The server gets a fresh accounts folder and the build's sample seed; it is
# stopped when the sessions are done. Exits 0 when both sessions passed,
# otherwise with the first failing session's code.
#
#   scripts/play.sh [BUILD_DIR] [--session new|veteran] [runner options...]
#
# --session runs one session only. Other options go to both runners (for
# instance --steps battle --play-seconds 60; see BUILD_DIR/bin/brackwater
# --help).
#
# Every process gets the same request salt (BW_REQUEST_HASH_SALT, made up
# for the run when unset), the same time zone and one pinned clock: the game
# clock reads 2026-06-01T02:00:00Z at the wall time W taken when the server
# starts, and runs on with the wall clock, so every timed mode is open.
set -u
build="${1:-build}"
[ $# -gt 0 ] && shift
sessions="new veteran"
if [ "${1:-}" = "--session" ]; then
    case "${2:-}" in
        new | veteran) sessions="$2" ;;
        *) echo "play: --session needs new or veteran"; exit 2 ;;
    esac
    shift 2
fi
server_exe="$build/bin/brackwater-server"
runner_exe="$build/bin/brackwater"
seed="$build/seed"
for f in "$server_exe" "$runner_exe"; do
    [ -x "$f" ] || { echo "play: $f is not built"; exit 1; }
done
[ -f "$seed/version.json" ] || { echo "play: no seed folder in $seed"; exit 1; }
[ -f "$seed/veteran_account.json" ] || { echo "play: no veteran_account.json in $seed"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/brackwater_play_XXXXXX")
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "${BW_REQUEST_HASH_SALT:-}" ]; then
    BW_REQUEST_HASH_SALT=$(LC_ALL=C tr -dc 'a-z' < /dev/urandom | head -c 8)
fi
export BW_REQUEST_HASH_SALT
export TZ=UTC

# One wall time for every process of the run.
clock="2026-06-01T02:00:00Z@$(date +%s)"

"$server_exe" --port 0 --data "$work/server-data" --seed "$seed" --clock "$clock" \
    --account-seed "veteran=$seed/veteran_account.json" > "$work/server.log" 2>&1 &
pid=$!
i=0
while ! grep -q "listening on http://127.0.0.1:" "$work/server.log"; do
    i=$((i + 1))
    if [ "$i" -gt 100 ] || ! kill -0 "$pid" 2>/dev/null; then
        cat "$work/server.log"
        echo "play: the stand-in server did not start"
        exit 1
    fi
    sleep 0.1
done
url=$(sed -n 's/.*listening on \(http:\/\/127\.0\.0\.1:[0-9]*\/\).*/\1/p' "$work/server.log" | head -n 1)
echo "== stand-in game server at $url (fresh accounts folder, sample seed, veteran installed)"
echo "== game clock pinned: $clock"

status=0
for session in $sessions; do
    if [ "$session" = new ]; then
        echo "== brackwater, the new player: cold start, guest"
        "$runner_exe" --server "$url" --data "$work/new-player" --fast --clock "$clock" "$@"
    else
        echo "== brackwater, the returning veteran: cold start, signed in"
        "$runner_exe" --server "$url" --data "$work/veteran" --fast --clock "$clock" \
            --account veteran "$@"
    fi
    code=$?
    [ "$status" -eq 0 ] && status=$code
done
echo "== the server's side of the run"
sed -n '2,$p' "$work/server.log"
if [ "$status" -eq 0 ]; then
    echo "== play-through passed: $sessions"
else
    echo "== play-through FAILED (exit $status)"
fi
exit $status
