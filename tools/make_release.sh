#!/usr/bin/env bash
# The Windows release package: installs what it needs (Debian packages
# only), builds the windows preset (32-bit, the plug-in the catalogue
# application loads) and makes dist/orvel-VERSION-win32.zip with
# packaging/make_package.py, VERSION being the plug-in's version text.
# Prints the zip's path.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install_dependencies.sh --release

cmake --preset windows
cmake --build --preset windows -j"$(nproc)"

strip_tool=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' build/windows/CMakeCache.txt)
python3 packaging/make_package.py --bin build/windows/bin \
  --strip "${strip_tool:-i686-w64-mingw32-strip}" --out-dir dist
