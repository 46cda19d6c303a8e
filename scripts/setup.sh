# Shared by ./play and ./test: install what is missing, configure and build.
# Sourced, not run.

BC_PACKAGES="cmake ninja-build g++ pkg-config liballegro4-dev libsfml-dev libfreetype-dev
zlib1g-dev libpng-dev libxfixes-dev fonts-dejavu-core libgtest-dev librapidcheck-dev python3"
BC_TEST_PACKAGES="xvfb xauth xdotool x11-utils"

bc_install() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# bc_build <folder> [cmake options...]
bc_build() {
  local dir=$1
  shift
  cmake -S "$BC_ROOT" -B "$BC_ROOT/$dir" -G Ninja "$@" >/dev/null
  cmake --build "$BC_ROOT/$dir" -j "$(nproc)"
}

BC_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
