#!/usr/bin/env bash
# Builds the Debian package the way Debian builds its own: Debian's default
# compiler and linker flags (dpkg-buildflags, every hardening feature on),
# installed under /usr, without tests or benchmarks. CPack strips the
# binaries in the package and puts their debug information into a separate
# -dbgsym package beside it. Prints the path of the package.
# Usage: scripts/package.sh [BUILD_DIR [CMAKE_OPTION...]]   (default: build-package)
# DLG_JOBS sets how many compilers run at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
dir=${1:-build-package}
shift || true

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS of its own, so the preprocessor's flags go with
# the compilers'.
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"

rm -f "$dir"/*.deb "$dir"/*.ddeb
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DDLG_INSTALL_STRIP=OFF \
  -DDLG_BUILD_TESTS=OFF -DDLG_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build "$dir" -j "${DLG_JOBS:-$(nproc)}"
(cd "$dir" && cpack -G DEB >cpack.log 2>&1) || { cat "$dir/cpack.log" >&2; exit 1; }

# CPack's debug-symbol package lists its files by their paths in CPack's
# staging directory and has no documentation directory. Mend both, as the
# package would be if Debian had built it: md5sums relative to the root,
# plain (not executable) debug files, and its doc directory a link to the
# main package's, which it depends on.
mend_debug_package() {
  local ddeb=$1 root
  root=$(mktemp -d)
  dpkg-deb -R "$ddeb" "$root"
  find "$root/usr/lib/debug" -type f -exec chmod 0644 {} +
  mkdir -p "$root/usr/share/doc"
  ln -s dlgtools "$root/usr/share/doc/dlgtools-dbgsym"
  (cd "$root" && find usr -type f -printf '%P\n' | sort | sed 's|^|usr/|' | xargs md5sum >DEBIAN/md5sums)
  dpkg-deb --root-owner-group -Zxz -b "$root" "$ddeb" >/dev/null
  rm -rf "$root"
}
for ddeb in "$dir"/*.ddeb; do
  [ -e "$ddeb" ] && mend_debug_package "$ddeb"
done
ls "$(realpath "$dir")"/dlgtools_*.deb
