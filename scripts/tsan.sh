#!/usr/bin/env bash
# The core tests and `zmk check` over the fuzz corpora under ThreadSanitizer: builds them into
# build-tsan/ (TSAN_BUILD_DIR overrides; CXX picks the compiler, g++ unless set) with
# -DSTAGEWRIGHT_TSAN=ON, runs them with every report logged and none stopping the run, and
# sums the reports up, those whose stack passes through our code apart from those entirely
# inside Qt and the system's libraries, which are not instrumented and whose own locking
# ThreadSanitizer cannot see.
#
#   scripts/tsan.sh [CORPUS_DIR...]
#
# The corpora: the seeds MakeFuzzSeeds writes, the inputs kept in fuzz/regressions/ and every
# folder given. Not part of test.sh: the build and the run take a while.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
build=${TSAN_BUILD_DIR:-$top/build-tsan}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSTAGEWRIGHT_TSAN=ON >/dev/null || exit 1
fi
cmake --build "$build" --target core_tests zmk MakeFuzzSeeds || exit 1

logs="$build/tsan-logs"
rm -rf "$logs"
mkdir -p "$logs"
# Each process writes its reports to a file of its own (tsan.PID); a report never ends the run.
export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 allocator_may_return_null=1 log_path=$logs/tsan ${TSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen

status=0
echo "== core tests"
# Each test in a process of its own: a test that starts programs through QProcess (which on
# Linux clones the process sharing its memory, as vfork does) leaves ThreadSanitizer's own
# records wrong, and every test after it in that process then reports races that are not there.
# Tests that limit a child's memory leave ThreadSanitizer's runtime no room and are left out.
mapfile -t tests < <("$build/tests/core_tests" --gtest_list_tests |
  awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' |
  grep -v -e DISABLED_ -e NoMemoryLeftIsFalseNeverACrash -e RunningOutOfMemoryIsARefusalWithAReason)
: >"$logs/core_tests.out"
failed=0
for test in "${tests[@]}"; do
  if ! "$build/tests/core_tests" --gtest_brief=1 --gtest_filter="$test" >>"$logs/core_tests.out" 2>&1; then
    failed=1
  fi
done
echo "core tests run: ${#tests[@]}"
if [ "$failed" -ne 0 ]; then
  echo "core tests: some FAILED under ThreadSanitizer (see $logs/core_tests.out):"
  grep -E '^\[  FAILED  \]' "$logs/core_tests.out" | sort -u
  status=1
fi

corpus="$build/corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
"$build/tests/MakeFuzzSeeds" "$corpus/seeds" >/dev/null || exit 1
files=()
for dir in "$corpus/seeds" "$top/fuzz/regressions/ReadProjectFuzzer" "$@"; do
  [ -d "$dir" ] || continue
  while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$dir" -type f -print0 | sort -z)
done
echo "== zmk check over ${#files[@]} files"
# One process per file, so that each file's reports are its own and a slow one stands out.
for f in "${files[@]}"; do
  "$build/src/tools/zmk/zmk" check "$f" >>"$logs/zmk-check.out" 2>&1
done

echo "== reports"
# A report runs from its WARNING line to the line of equals signs. A frame is ours when it names a
# source file of this tree (ccache makes the paths relative to it).
awk -v out_ours="$logs/ours.txt" -v out_qt="$logs/outside.txt" '
  /WARNING: ThreadSanitizer:/ { inside = 1; report = ""; ours = 0; summary = "" }
  inside {
    report = report $0 "\n"
    if ($0 ~ /#[0-9]+ .*(^|[ \/])(src|tests|fuzz|bench)\/[^ ]+\.(cpp|h):[0-9]+/) ours = 1
    if ($0 ~ /^SUMMARY: ThreadSanitizer:/) summary = $0
  }
  inside && /^==================$/ && summary != "" {
    inside = 0
    print summary >> (ours ? out_ours : out_qt)
    print report >> (ours ? out_ours ".full" : out_qt ".full")
  }
' "$logs"/tsan.* 2>/dev/null
for kind in ours outside; do
  touch "$logs/$kind.txt"
  n=$(wc -l <"$logs/$kind.txt")
  case $kind in
    ours) echo "reports through our code: $n" ;;
    outside) echo "reports entirely inside Qt or system libraries: $n" ;;
  esac
  sort "$logs/$kind.txt" | uniq -c | sort -rn | sed 's/^/  /'
done
echo "full reports: $logs/ours.txt.full, $logs/outside.txt.full"
[ -s "$logs/ours.txt" ] && status=1
exit $status
