# Sourced by test.sh and play.sh: installs the Debian packages the build needs
# when any is missing (through sudo when not run as root).
ROLVEX_PACKAGES=(
  g++ cmake ninja-build pkg-config clang-format
  libglm-dev libbullet-dev librecast-dev nlohmann-json3-dev libfmt-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libimgui-dev libstb-dev fonts-dejavu-core
  xvfb xauth
)
# The fuzz targets (./test.sh --fuzz) need clang and its libFuzzer.
ROLVEX_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
# The benchmarks (./test.sh --bench) measure the chunk mesher against VTK's Flying Edges.
ROLVEX_BENCH_PACKAGES=(libvtk9-dev)

# rolvex_install_deps [more packages...]
rolvex_install_deps() {
  local missing=()
  local pkg
  for pkg in "${ROLVEX_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
