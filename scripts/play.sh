#!/bin/sh
# One headless session of the game against the stand-in game server:
# starts build/bin/brackwater-server on a free loopback port with a fresh
# data folder and the build's sample seed, runs the desktop runner from a
# cold start (an empty writable folder, so the whole download road runs),
# and stops the server when the runner is done. Exits with the runner's code.
#
#   scripts/play.sh [BUILD_DIR] [runner options...]
#
# Both sides get the same request salt (BW_REQUEST_HASH_SALT, made up for
# the session when unset) and the same time zone.
set -u
build="${1:-build}"
[ $# -gt 0 ] && shift
server_exe="$build/bin/brackwater-server"
runner_exe="$build/bin/brackwater"
seed="$build/seed"
for f in "$server_exe" "$runner_exe"; do
    [ -x "$f" ] || { echo "play: $f is not built"; exit 1; }
done
[ -f "$seed/version.json" ] || { echo "play: no seed folder in $seed"; exit 1; }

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

"$server_exe" --port 0 --data "$work/server-data" --seed "$seed" > "$work/server.log" 2>&1 &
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
echo "== stand-in game server at $url (fresh accounts folder, sample seed)"
echo "== brackwater, cold start"
"$runner_exe" --server "$url" --data "$work/client" --fast "$@"
status=$?
echo "== the server's side of the session"
sed -n '2,$p' "$work/server.log"
exit $status
