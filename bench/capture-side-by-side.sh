#!/bin/sh
# The full-screen hot key until its PNG file, measured as the program's goals are: on two
# cores (taskset), presses half a minute apart, another program's capture (scrot unless
# VORLIX_BENCH_OTHER_CAPTURE_COMMAND names another) taking its turn halfway between them,
# each press followed by three in a row, at 1920 x 1080 and at 5120 x 2880; then at 5K the
# program's resident memory idle and a minute after twenty captures. Each benchmark starts
# its own private desktop. Run it on a quiet machine after `make build`; scrot is installed
# for it alone (`apt-get install scrot`), it is no dependency of the program.
#
#   bench/capture-side-by-side.sh            ROUNDS=5 PAUSE=30 CORES=0,1 BUILD_DIR=build
#
# VORLIX_BENCH_EXECUTABLE=<another build's src/program/vorlix> measures that build instead,
# for a before and after. The counters are medians over the rounds: coldMs (the press
# after a pause), warmMs (in a row), otherMs, their ratios, and the page faults a press
# cost the program and the X server; bytes is the size of the last shot's file; overIdleMB is the memory a minute after the captures
# over the idle memory, idleMB.
set -eu
build=${BUILD_DIR:-build}
cores=${CORES:-0,1}
export VORLIX_BENCH_ROUNDS="${ROUNDS:-5}"
export VORLIX_BENCH_PAUSE_SECONDS="${PAUSE:-30}"
export VORLIX_BENCH_OTHER_CAPTURE_COMMAND="${VORLIX_BENCH_OTHER_CAPTURE_COMMAND:-scrot -o}"
command -v "${VORLIX_BENCH_OTHER_CAPTURE_COMMAND%% *}" >/dev/null ||
    { echo "capture-side-by-side: ${VORLIX_BENCH_OTHER_CAPTURE_COMMAND%% *} is not installed" >&2; exit 2; }
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for bench in vorlix_app_1080p_bench vorlix_app_bench; do
    taskset -c "$cores" "$build/bench/$bench" --benchmark_filter='^BM_FullScreenHotkeyAfterPauseAndInARow'
done
VORLIX_BENCH_REST_SECONDS=60 taskset -c "$cores" "$build/bench/vorlix_app_bench" \
    --benchmark_filter='^BM_ResidentMemoryAfterCaptures'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
