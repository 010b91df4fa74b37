#!/bin/sh
# Starts the real brackwater-server on a free port with the seed folder the
# build made, waits for its "listening" line, checks the built archives are
# there, and stops it with SIGTERM. Started without a salt it must refuse with
# status 2, naming both ways to give one. The build's seed must hold the
# veteran account, which --account-seed installs, on a pinned clock.
set -u
exe="$1"
seed="$2"
work=$(mktemp -d "${TMPDIR:-/tmp}/bw_srv_exe_XXXXXX")
trap 'rm -rf "$work"' EXIT

for archive in res_1_base.zip res_2_img_pack.zip; do
    [ -s "$seed/$archive" ] || { echo "missing built archive $seed/$archive"; exit 1; }
done

env -u BW_REQUEST_HASH_SALT "$exe" --port 0 --data "$work/nosalt" --seed "$seed" \
    > "$work/nosalt.out" 2>&1
status=$?
cat "$work/nosalt.out"
[ "$status" -eq 2 ] || { echo "exit status $status without a salt, not 2"; exit 1; }
grep -q -- "--salt" "$work/nosalt.out" && grep -q "BW_REQUEST_HASH_SALT" "$work/nosalt.out" ||
    { echo "the refusal does not name --salt and BW_REQUEST_HASH_SALT"; exit 1; }
[ ! -d "$work/nosalt" ] || { echo "a data folder was made without a salt"; exit 1; }

[ -s "$seed/veteran_account.json" ] || { echo "the build's seed has no veteran_account.json"; exit 1; }
"$exe" --port 0 --data "$work/data" --seed "$seed" --salt smokeslt \
    --account-seed "veteran=$seed/veteran_account.json" \
    --clock "2026-06-01T02:00:00Z@$(date +%s)" > "$work/out" 2>&1 &
pid=$!
i=0
while ! grep -q "listening on http://127.0.0.1:" "$work/out"; do
    i=$((i + 1))
    if [ "$i" -gt 100 ] || ! kill -0 "$pid" 2>/dev/null; then
        cat "$work/out"
        kill "$pid" 2>/dev/null
        echo "the server did not start"
        exit 1
    fi
    sleep 0.1
done
kill -TERM "$pid"
wait "$pid"
status=$?
cat "$work/out"
[ "$status" -eq 0 ] || { echo "exit status $status after SIGTERM"; exit 1; }
grep -q "brackwater-server stopping" "$work/out" || exit 1
grep -q "veteran_account.json installed as account 100001" "$work/out" ||
    { echo "the veteran account was not installed"; exit 1; }
if grep -q "smokeslt" "$work/out"; then
    echo "the salt was printed"
    exit 1
fi
if grep -q "$(basename "$work")/data" "$work/out" && [ -d "$work/data" ]; then
    exit 0
fi
echo "the data folder was not made"
exit 1
