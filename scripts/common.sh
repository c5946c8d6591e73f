# shellcheck shell=bash
# Sourced by the other scripts: strict mode, the checkout's top as the current folder, and helpers.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

step() {
  printf '\n== %s\n' "$*"
}

die() {
  printf '%s: %s\n' "${0##*/}" "$*" >&2
  exit 1
}

# shellcheck disable=SC2034  # The other scripts use it.
BUILD_PACKAGES=(g++ make cmake libzstd-dev)

# need_packages PACKAGE...: installs those that this Debian machine lacks.
need_packages() {
  local packages=("$@") missing=() package
  if ! command -v apt-get >/dev/null; then
    echo "This is not Debian, so nothing is installed. Needed, by Debian's names: ${packages[*]}"
    return
  fi
  for package in "${packages[@]}"; do
    if [[ $(dpkg-query -W -f '${db:Status-Abbrev}' "$package" 2>/dev/null) != *[ih]i* ]]; then
      missing+=("$package")
    fi
  done
  ((${#missing[@]} > 0)) || return 0

  step "Installing the missing packages: ${missing[*]}"
  local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -qq)
  if ((EUID != 0)); then
    command -v sudo >/dev/null || die "install these as root, then try again: ${missing[*]}"
    apt=(sudo "${apt[@]}")
  fi
  "${apt[@]}" update
  "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}

# make_fixture KIND FOLDER: makes the folder anew, with the files of tests/make_archive.cpp.
make_fixture() {
  local kind=$1 folder=$2 make_archive=$PWD/build/tests/make_archive
  rm -rf "$folder"
  mkdir -p "$folder"
  (cd "$folder" && "$make_archive" "$kind")
}

# build FOLDER TARGETS [CMAKE OPTION]...
build() {
  local folder=$1 targets
  read -ra targets <<<"$2"
  shift 2
  step "Building in $folder"
  cmake -S . -B "$folder" --log-level=WARNING "$@"
  cmake --build "$folder" --parallel "$(nproc)" --target "${targets[@]}"
}
