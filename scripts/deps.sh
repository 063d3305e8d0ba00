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

# The 32-bit Windows cross build and Wine to run it: wine32 needs the i386 architecture, and
# the cross build compiles gtest and gmock from the googletest sources. clang-cl and lld-link
# build the MSVC-ABI stand-ins of the key library and the certificate decoder.
zv_install_windows_deps() {
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
    $sudo apt-get update -qq
  fi
  zv_apt_install cmake ninja-build googletest g++-mingw-w64-i686 wine wine32:i386 clang-tools-14 lld-14
}

# A locale compiled where the system lacks it: NAME from the definition INPUT in CHARSET.
zv_install_locale() {
  local name=$1 input=$2 charset=$3 pattern
  pattern=$(printf '%s' "$name" | sed 's/\./\\./g')
  locale -a 2>/dev/null | grep -qix "$pattern" && return 0
  zv_apt_install locales
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  # localedef also exits non-zero on warnings; what counts is the locale being there.
  $sudo localedef -i "$input" -f "$charset" "$name" || locale -a | grep -qix "$pattern"
}

# Wine names host files in the charset of its locale: without a compiled zh_CN.GBK it still
# reports code page 936 but cannot create a file whose name holds GBK characters.
zv_install_gbk_locale() { zv_install_locale zh_CN.GBK zh_CN GBK; }

# The tests check that a host locale with a decimal comma changes no number text.
zv_install_comma_locale() { zv_install_locale de_DE.utf8 de_DE UTF-8; }
