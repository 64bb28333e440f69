#!/usr/bin/env bash
# Installs the Debian 12 packages a task needs; every script of tools/ calls
# this, naming its groups. Run as root or as a user with sudo. Packages only:
# nothing else is downloaded, and apt-get runs only when something is missing.
#
#   bash tools/install_dependencies.sh [GROUP...]
#
#   (always)   building the plug-in and the host, the unit and end-to-end
#              tests, the benchmarks, the demo
#   --fuzz     clang 14 and libFuzzer (tools/run_fuzzers.sh)
#   --release  MinGW-w64 for 32-bit Windows with its zlib (tools/make_release.sh)
#   --windows  MinGW-w64 with its zlib, Wine with wine32 (the i386
#              architecture is added to dpkg), and the ja_JP.UTF-8 locale
#              (tools/run_wine_tests.sh); Xvfb and a Japanese font for the
#              picture of the progress window
#   --tests    everything tools/run_all_tests.sh needs: --fuzz and --windows
#   --check    install nothing: list what is missing, exit 1 if anything is
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libcurl4-openssl-dev zlib1g-dev
  python3 openssl ca-certificates
)
fuzz_packages=(clang-14 libclang-rt-14-dev)
release_packages=(g++-mingw-w64-i686 libz-mingw-w64-dev)
windows_packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64-win32 libz-mingw-w64-dev wine wine64
                  wine32:i386 locales xvfb fonts-ipafont-gothic)

windows=0
check_only=0
for group in "$@"; do
  case $group in
    --fuzz) packages+=("${fuzz_packages[@]}") ;;
    --release) packages+=("${release_packages[@]}") ;;
    --windows) windows=1 ;;
    --tests) packages+=("${fuzz_packages[@]}"); windows=1 ;;
    --check) check_only=1 ;;
    *) echo "install_dependencies.sh: unknown group $group" >&2; exit 2 ;;
  esac
done
((windows)) && packages+=("${windows_packages[@]}")

as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "install_dependencies.sh: $1 needs root, and there is no sudo" >&2
    exit 1
  fi
}

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
# Wine runs the Windows programs in this locale, so that their ANSI code
# page is Shift-JIS (932).
need_locale=0
if ((windows)) && ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  need_locale=1
fi

if ((check_only)); then
  ((need_locale)) && missing+=("(locale ja_JP.UTF-8)")
  ((${#missing[@]})) || exit 0
  echo "missing: ${missing[*]}"
  exit 1
fi

if ((${#missing[@]})); then
  echo "Installing ${missing[*]}"
  # wine32 is an i386 package: the architecture must be known to dpkg before
  # the package lists are read.
  if ((windows)) && ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  # Another apt-get at work holds the lock: wait for it rather than fail.
  as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
    install -y -qq --no-install-recommends "${missing[@]}"
fi
if ((need_locale)); then
  as_root sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  as_root locale-gen >/dev/null
fi
