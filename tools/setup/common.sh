# Shared by ./play and ./test: installs the Debian packages the build needs (only those missing)
# and configures/builds a CMake tree. Sourced, not run.

# Packages every build needs.
LLF_BUILD_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang
  libsdl2-dev libopenal-dev libsndfile1-dev
  zlib1g-dev libpng-dev libjpeg-dev libgif-dev libmng-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-lobster libvorbis-dev
  libcairo2-dev librsvg2-dev
)
# Packages the tests and benchmarks add.
LLF_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev libtinyxml2-dev
  imagemagick pngcheck file xvfb libopenal1 libclang-rt-14-dev clang-format
  appstream desktop-file-utils
)
# Packages the Debian package adds (package.sh): dpkg-shlibdeps, and file, which CPack uses to
# find the executables whose libraries become the package's dependencies.
LLF_PACKAGE_PACKAGES=(dpkg-dev file)

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }

install_packages() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    say "All required Debian packages are installed."
    return 0
  fi
  say "Installing Debian packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# configure_and_build BUILD_DIR [cmake options...]
configure_and_build() {
  local dir="$1"; shift
  say "Configuring $dir"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  say "Building $dir"
  cmake --build "$dir" -j "$(nproc)"
}
