#!/bin/sh
# bench/soak.sh [FRAMES] [SEED]: builds torus_soak with LeakSanitizer
# (clang-14, build/soak) and runs a headless torus_texture session of
# FRAMES random frames (default 10^6), printing its resident memory at
# frames 10^3 .. FRAMES. The session draws on one thread unless
# TORUS_DRAW_THREADS says otherwise. A leak fails it with LeakSanitizer's
# report; a benchmark, not a test.
set -eu
cd "$(dirname "$0")/.."
frames=${1:-1000000}
seed=${2:-1}
cmake -S . -B build/soak -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS="-fsanitize=leak -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=leak >/dev/null
cmake --build build/soak -j "${JOBS:-4}" --target torus_soak >/dev/null
cd build/soak/bin  # TEXTURE.BMP is here
TORUS_DRAW_THREADS=${TORUS_DRAW_THREADS:-1} LSAN_OPTIONS=${LSAN_OPTIONS:-exitcode=23} \
  ./torus_soak --frames="$frames" --seed="$seed"
