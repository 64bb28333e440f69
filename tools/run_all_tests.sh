#!/usr/bin/env bash
# Every test of the project: installs what it needs, then runs the unit and
# end-to-end suites and the include rules in the normal build and again under
# the address and undefined-behaviour sanitizers, the unit tests and the rows
# with several codes in flight under the thread sanitizer (the tsan test
# preset picks them), the Windows build's suite under Wine (the release
# package and the progress window among it), makes the release package, and
# runs every fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install_dependencies.sh --tests

for preset in debug sanitize tsan; do
  echo "== $preset build"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j"$(nproc)"
  ctest --preset "$preset" -j2
done

echo "== Windows builds and Wine"
bash tools/run_wine_tests.sh

# The Wine suite tested a package made from its build; this is the command
# that makes dist/orvel-VERSION-win32.zip.
echo "== release package"
bash tools/make_release.sh

# A fixed seed makes the bounded run repeat itself, so that a finding is
# never a matter of luck here; tools/fuzz_long.sh explores with random seeds.
echo "== fuzz targets"
FUZZ_SEED=${FUZZ_SEED:-20261211} bash tools/run_fuzzers.sh
