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

sudo_if_needed=()
[[ $(id -u) -ne 0 ]] && sudo_if_needed=(sudo)

# wine32 is an i386 package: the architecture must be known to dpkg first.
added_architecture=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_if_needed[@]}" dpkg --add-architecture i386
  added_architecture=1
fi
packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64-win32 wine wine64 wine32:i386 locales)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]})) || ((added_architecture)); then
  "${sudo_if_needed[@]}" apt-get update -qq
fi
if ((${#missing[@]})); then
  DEBIAN_FRONTEND=noninteractive "${sudo_if_needed[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  "${sudo_if_needed[@]}" sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  "${sudo_if_needed[@]}" locale-gen >/dev/null
fi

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
