#!/usr/bin/env bash
# Builds the MIDI reader's fuzz target with clang (libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer over the whole reader, not only the target) and runs it for a
# bounded time over our seed corpus. CTest runs it; it exits 77 (skipped) without clang.
#   fuzz/midi_fuzz.sh BUILD_DIR [SECONDS]
# New inputs go to a temporary folder, so the seed corpus in the repository stays as it is;
# a crash leaves its input in BUILD_DIR as midi-fuzz-crash-*.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:?usage: midi_fuzz.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}

if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
  echo "clang is not installed: the MIDI fuzz run is skipped"
  exit 77
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' \
  > "$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null
then
  echo "clang cannot build libFuzzer targets here: the MIDI fuzz run is skipped"
  exit 77
fi

flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined"
flags="$flags -fno-sanitize-recover=undefined"
if [[ ! -f "$build_dir/build.ninja" ]]; then
  cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$flags" \
    -DDOVEDED_BUILD_FUZZ=ON -DDOVEDED_BUILD_APP=OFF -DDOVEDED_BUILD_TESTS=OFF \
    -DDOVEDED_BUILD_BENCH=OFF >"$build_dir.configure.log" 2>&1 ||
    { cat "$build_dir.configure.log"; exit 1; }
fi
cmake --build "$build_dir" --target midi_file_fuzz -j2

work=$(mktemp -d)
trap 'rm -rf "$probe" "$work"' EXIT
# -malloc_limit_mb: any single allocation above it is a failure, which catches an allocation
# sized by a length that the file only claims.
"$build_dir/fuzz/midi_file_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -malloc_limit_mb=64 -print_final_stats=1 -artifact_prefix="$build_dir/midi-fuzz-" \
  "$work" "$source_dir/fuzz/corpus/midi"
