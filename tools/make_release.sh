#!/usr/bin/env bash
# The Windows release package: installs what it needs (Debian packages
# only), builds the windows preset (32-bit, the plug-in the catalogue
# application loads) and makes dist/orvel-VERSION-win32.zip with
# packaging/make_package.py, run by the build (its target release_package)
# with the project's version and the toolchain's strip. Prints the zip's
# path last.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install_dependencies.sh --release

cmake --preset windows
cmake --build --preset windows -j"$(nproc)"
cmake --build --preset windows --target release_package
