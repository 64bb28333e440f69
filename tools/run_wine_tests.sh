#!/usr/bin/env bash
# The Windows build: orvel.dll and korvane.exe for 32-bit Windows (the
# plug-in as the host loads it), their exports checked, and the Wine suite
# run with them: the half-width and settings-file comparisons against the
# system's own functions, the floating-point control word, and the whole
# end-to-end suite against the sample store, with every output file compared
# byte for byte with the Linux build's.
#
# Needs the Linux debug build in build/debug (tools/run_all_tests.sh makes it).
# 32-bit programs run under Wine only where the kernel runs 32-bit code. On a
# machine whose kernel does not, the suite runs the same sources built for
# 64-bit Windows instead, and says so.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install_dependencies.sh --windows

echo "== Windows build (32-bit)"
cmake --preset windows
cmake --build --preset windows -j"$(nproc)"

if reason=$(python3 tests/wine/wine.py can-run build/windows/bin/korvane.exe); then
  echo "== Wine suite with the 32-bit build"
  ctest --preset windows
else
  echo "== 32-bit Windows programs cannot run here: $reason"
  ctest --preset windows -R '^wine\.exports$'
  echo "== Windows build (64-bit) and the Wine suite with it"
  cmake --preset windows-x64
  cmake --build --preset windows-x64 -j"$(nproc)"
  ctest --preset windows-x64
fi
