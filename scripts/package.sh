#!/usr/bin/env bash
# Builds the Debian source and binary packages from debian/ with
# dpkg-buildpackage, as Debian builds its own: debhelper with its CMake build
# system, Debian's default flags with every hardening feature, the debug
# information in a -dbgsym package, and the tests that a build chroot can run
# (DEB_BUILD_OPTIONS=nocheck leaves them out). The build runs in a clean copy
# of the sources under BUILD_DIR, so nothing of a build tree or an editor gets
# into the source package and the results stay out of the checkout's parent.
# Prints the paths of the binary packages: the programs, and the Wayland
# display and the accessibility module, which come in packages of their own.
# Usage: scripts/package.sh [BUILD_DIR [CMAKE_OPTION...]]   (default: build-package)
# DLG_JOBS sets how many compilers and tests run at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
dir=${1:-build-package}
shift || true
mkdir -p "$dir"
dir=$(realpath "$dir")

name=$(dpkg-parsechangelog -S Source)
version=$(dpkg-parsechangelog -S Version)
tree="$dir/$name-$version"
rm -rf "$dir"/"$name"[-_]*
mkdir -p "$tree"

# The sources as the checkout has them, edits included: what git tracks and
# what it would track, or, outside git, everything but the build trees.
if git rev-parse --show-toplevel >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$tree"
else
  tar --exclude='./build*' --exclude=./out -cf - . | tar -xf - -C "$tree"
fi

jobs=${DLG_JOBS:-$(nproc)}
export DLG_CMAKE_FLAGS="$*"
(cd "$tree" && dpkg-buildpackage -us -uc -j"$jobs") >"$dir/build.log" 2>&1 ||
  { tail -60 "$dir/build.log" >&2; echo "package: dpkg-buildpackage failed (the whole log: $dir/build.log)" >&2; exit 1; }
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
for package in "$name" "$name-wayland" "$name-accessibility"; do ls "$dir/${package}_${version}_$arch.deb"; done
