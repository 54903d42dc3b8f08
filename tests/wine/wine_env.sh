# What the Wine test scripts share, sourced by them: where Debian keeps
# Wine, the settings that keep it quiet and offline, and a private X server.

# Debian's wine64 and wine32 packages keep their loaders out of PATH. The
# 32-bit one, from wine32:i386, runs the 32-bit programs in the same prefix.
WINE64=$(command -v wine64 || true)
[ -z "$WINE64" ] && [ -x /usr/lib/wine/wine64 ] && WINE64=/usr/lib/wine/wine64
WINE32=""
[ -x /usr/lib/wine/wine ] && WINE32=/usr/lib/wine/wine
WINESERVER=$(command -v wineserver || true)
[ -z "$WINESERVER" ] && [ -x /usr/lib/wine/wineserver ] && WINESERVER=/usr/lib/wine/wineserver
if [ -z "$WINE64" ] || [ -z "$WINESERVER" ]; then
  echo "wine: wine64 is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi
export WINE64 WINE32 WINESERVER

# Fails unless the 32-bit loader is there too.
wine_need_32_bit() {
  if [ -z "$WINE32" ]; then
    echo "wine: the 32-bit Wine is not installed (scripts/deps.sh windows adds the i386 architecture and wine32:i386)" >&2
    exit 1
  fi
}

# How long Xvfb and openbox may take to come up, in tenths of a second: on
# a machine busy with other builds they can take several seconds.
wine_start_tenths=300
export WINEDEBUG=-all
# No .NET or HTML engine: a fresh prefix would otherwise offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The programs' texts are Windows-1252, the code page Wine picks for this locale.
export LC_ALL=C.UTF-8

# Ends every process of the prefix in $WINEPREFIX, and its server.
wine_stop_server() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && "$WINESERVER" -k 2>/dev/null || true
}

# Starts Xvfb on a free display with openbox on it, and exports DISPLAY.
# Without a window manager Wine waits for activation events that never come,
# two seconds at every window that closes. Sets wine_display_pids.
wine_start_display() {
  local dir=$1
  local number="$dir/display-number"
  if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
    echo "wine: Xvfb and openbox are needed (scripts/deps.sh installs them)" >&2
    exit 1
  fi
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$number" 2>"$dir/xvfb.log" &
  wine_display_pids=($!)
  for _ in $(seq "$wine_start_tenths"); do
    [ -s "$number" ] && break
    sleep 0.1
  done
  [ -s "$number" ] || { echo "wine: Xvfb did not start (see $dir/xvfb.log)" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$number")"
  local ready="$dir/openbox-ready"
  openbox --sm-disable --startup "touch $ready" >"$dir/openbox.log" 2>&1 &
  wine_display_pids+=($!)
  for _ in $(seq "$wine_start_tenths"); do
    [ -e "$ready" ] && return 0
    sleep 0.1
  done
  echo "wine: openbox did not start (see $dir/openbox.log)" >&2
  exit 1
}
