# Package installation shared by run.sh, test.sh and CI: apt-get only what is missing.
zv_apt_install() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

zv_install_linux_deps() {
  zv_apt_install build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev \
    libbenchmark-dev libssl-dev libpugixml-dev binutils
}
