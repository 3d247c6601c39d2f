#!/usr/bin/env bash
# Builds every configuration a user may pick, one after the other, and stops at the first that
# does not build: clang and g++, each build type, without and with the sanitizers; tests on, and
# the benchmarks too in Release. A developer tool (it takes hours), not part of CI.
#
#   scripts/build-matrix.sh [regex [-- cmake arguments...]]
#
# regex picks configurations by name (such as "gcc-RelWithDebInfo-sanitize"); the arguments go
# to every configure. Each build goes into build-matrix/<name>/ with its log beside it, and is
# removed once it has built; the log stays and counts the warnings printed. JOBS sets the
# parallel jobs (3); ccache is used where present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-matrix
pattern=${1:-.}
shift || true
[[ ${1:-} == -- ]] && shift
jobs=${JOBS:-3}

# The libFuzzer build below a sanitizer build configures and builds itself: the environment is
# what reaches it.
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

mkdir -p "$out"
for compiler in clang gcc; do
  case $compiler in
    gcc) cc=gcc cxx=g++ ;;
    clang) cc=clang cxx=clang++ ;;
  esac
  for type in Debug Release RelWithDebInfo; do
    for sanitize in OFF ON; do
      name=$compiler-$type
      [[ $sanitize == ON ]] && name+=-sanitize
      [[ $name =~ $pattern ]] || continue
      benchmarks=OFF
      [[ $type == Release ]] && benchmarks=ON
      build=$out/$name
      log=$out/$name.log
      echo "== $name"
      rm -rf "$build"
      start=$SECONDS
      if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=$type \
               -DCMAKE_C_COMPILER=$cc -DCMAKE_CXX_COMPILER=$cxx -DKESTROVA_SANITIZE=$sanitize \
               -DKESTROVA_BENCHMARKS=$benchmarks "$@" &&
             nice -n 10 cmake --build "$build" -j "$jobs"; } >"$log" 2>&1; then
        tail -n 40 "$log"
        echo "== $name FAILED: the build is in $build, its log in $log"
        exit 1
      fi
      werror=$(grep -E '^KESTROVA_WERROR:' "$build/CMakeCache.txt" | cut -d= -f2)
      echo "   built in $((SECONDS - start)) s, KESTROVA_WERROR=$werror," \
           "$(grep -c 'warning:' "$log" || true) warnings (log: $log)"
      rm -rf "$build"
    done
  done
done
echo "== every configuration picked has built"
