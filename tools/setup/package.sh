#!/usr/bin/env bash
# Builds the game's Debian package from a release build: build/release/reefrunner_<version>_<arch>.deb
# (installs to /usr; its Depends come from the libraries the executable links). Installs missing
# Debian packages first. Install the result with: apt install ./build/release/reefrunner_*.deb
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/setup/common.sh

install_packages "${LLF_BUILD_PACKAGES[@]}" "${LLF_PACKAGE_PACKAGES[@]}"
configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DLLF_TESTS=OFF -DLLF_BENCH=OFF
say "Packing build/release"
rm -f build/release/reefrunner_*.deb
(cd build/release && cpack -G DEB)
