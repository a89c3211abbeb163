#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset) and runs each for SECONDS (default 60), all
# at once. New inputs go to build/fuzz/corpus; the committed seeds in fuzz/corpus stay as they
# are. Exits non-zero when a target finds a fault; its input is kept in build/fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

mkdir -p build/fuzz/artifacts
pids=()
names=()
# Every target the build made: NAME-fuzzer, with its seeds in fuzz/corpus/NAME.
for target in build/fuzz/fuzz/*-fuzzer; do
    name=$(basename "$target" -fuzzer)
    mkdir -p "build/fuzz/corpus/$name"
    "$target" "build/fuzz/corpus/$name" "fuzz/corpus/$name" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="build/fuzz/artifacts/$name-" >"build/fuzz/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
done

status=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz ${names[$i]}: $(grep -E '^#[0-9]+.*DONE' "build/fuzz/${names[$i]}.log" | tail -n 1)"
    else
        echo "fuzz ${names[$i]}: FAULT FOUND; see build/fuzz/${names[$i]}.log"
        tail -n 40 "build/fuzz/${names[$i]}.log"
        status=1
    fi
done
exit $status
