# Sourced by scripts/test and scripts/demo: installs the Debian packages a
# script needs when they are missing.
#
# ensure_packages CALLER REQUIRED... [-- OPTIONAL...]
#   As root: apt-get update and install of what is missing (an optional
#   package the archive does not know is left out). Otherwise: names the
#   missing required packages and exits 1; missing optional ones are only
#   named. On a system without dpkg it assumes the tools are there.

_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
_known() { apt-cache show "$1" >/dev/null 2>&1; }

ensure_packages() {
  local caller=$1
  shift
  local required=() optional=() in_optional=0 package
  for package in "$@"; do
    if [[ $package == -- ]]; then
      in_optional=1
    elif ((in_optional)); then
      optional+=("$package")
    else
      required+=("$package")
    fi
  done
  if ! command -v dpkg-query >/dev/null; then
    echo "$caller: not a Debian system; assuming the build tools are installed"
    return 0
  fi
  local missing=() wanted=()
  for package in "${required[@]}"; do _installed "$package" || missing+=("$package"); done
  for package in "${optional[@]}"; do _installed "$package" || wanted+=("$package"); done
  if ((${#missing[@]} + ${#wanted[@]} == 0)); then return 0; fi
  if [[ $(id -u) -ne 0 ]]; then
    if ((${#missing[@]} > 0)); then
      echo "$caller: missing packages: ${missing[*]}"
      echo "install them with: sudo apt-get install ${missing[*]} ${wanted[*]}"
      exit 1
    fi
    echo "$caller: not installed (optional): ${wanted[*]}"
    return 0
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || { echo "$caller: apt-get update failed"; exit 1; }
  local available=()
  for package in "${wanted[@]}"; do _known "$package" && available+=("$package"); done
  if ! apt-get install -y -qq --no-install-recommends "${missing[@]}" "${available[@]}"; then
    echo "$caller: apt-get install failed"
    exit 1
  fi
}

# ensure_architecture CALLER ARCH: as root, lets dpkg install packages of ARCH
# too (Debian's multiarch), for a cross build's libraries; otherwise names the
# command and exits 1 when ARCH is not yet known.
ensure_architecture() {
  local caller=$1 arch=$2
  command -v dpkg >/dev/null || return 0
  [[ $(dpkg --print-architecture) == "$arch" ]] && return 0
  dpkg --print-foreign-architectures | grep -qx "$arch" && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "$caller: dpkg knows no $arch packages; add them with: sudo dpkg --add-architecture $arch"
    exit 1
  fi
  dpkg --add-architecture "$arch"
}
