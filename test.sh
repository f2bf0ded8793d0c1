#!/usr/bin/env bash
# Installs what is missing, builds, runs every test and the static checks.
#   ./test.sh            sanitizer build (address + undefined behaviour), and the
#                        world-state save thread's tests under the thread sanitizer
#   ./test.sh --preset debug|release|asan
#   ./test.sh --bench    also builds and runs the benchmarks (release)
#   ./test.sh --fuzz     also builds the fuzz targets (clang) and runs each for
#                        $ROLVEX_FUZZ_SECONDS seconds (60 unless set)
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

preset=asan
bench=0
fuzz=0
while [ $# -gt 0 ]; do
  case "$1" in
    --preset) preset="$2"; shift 2 ;;
    --bench) bench=1; shift ;;
    --fuzz) fuzz=1; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

extra=()
[ "$fuzz" -eq 1 ] && extra+=("${ROLVEX_FUZZ_PACKAGES[@]}")
[ "$bench" -eq 1 ] && extra+=("${ROLVEX_BENCH_PACKAGES[@]}")
rolvex_install_deps "${extra[@]}"
jobs=$(nproc)

bash scripts/checks.sh

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --preset "$preset" -j "$jobs" --output-on-failure

# The world-state save thread under the thread sanitizer: the tsan preset builds just
# that one program and the engine areas it needs (about a minute from a clean tree).
cmake --preset tsan >/dev/null
cmake --build --preset tsan --target worldstate_tsan_tests -j "$jobs"
if ! TSAN_OPTIONS=halt_on_error=1 build/tsan/worldstate_tsan_tests >build/tsan/worldstate_tsan.log 2>&1; then
  grep -v '^\[Log\]' build/tsan/worldstate_tsan.log | tail -n 80 >&2
  echo "the world-state thread tests failed under the thread sanitizer" >&2
  exit 1
fi

if [ "$bench" -eq 1 ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$jobs"
  for b in build/release/bench/*_bench; do
    [ -x "$b" ] && "$b" --benchmark_min_time=0.2
  done
fi

if [ "$fuzz" -eq 1 ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  bash scripts/fuzz.sh "${ROLVEX_FUZZ_SECONDS:-60}"
fi
