#!/usr/bin/env bash
# Runs every benchmark in bench/ and prints the table of figures, each beside
# its anchor measured in the same run: medians of N rounds, the rounds of all
# benchmarks of a binary interleaved in random order. The programs run on a
# private Xvfb that startup_bench starts, or a private headless sway that
# wayland_startup_bench starts; nothing here uses the user's display.
#
#   scripts/bench.sh [ROUNDS]      (default 20; BENCH_ROUNDS works too)
#
# Every binary's own report (text and JSON) stays in build/bench-reports/ for a
# closer look (build/bench/ itself is the benchmarks' build folder).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test

rounds=${1:-${BENCH_ROUNDS:-20}}
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDLG_WERROR=ON -DDLG_BUILD_BENCH=ON >/dev/null
cmake --build build -j "$jobs" >/dev/null

out=build/bench-reports
rm -rf "$out"
mkdir -p "$out"
unset DISPLAY WAYLAND_DISPLAY

shopt -s nullglob
benches=(build/bin/*_bench)
[ ${#benches[@]} -gt 0 ] || { echo "bench: no benchmarks were built (is Google Benchmark installed?)" >&2; exit 1; }
for bench in "${benches[@]}"; do
  name=$(basename "$bench")
  echo "bench: $name ($rounds rounds)" >&2
  if ! "$bench" --benchmark_repetitions="$rounds" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 \
    --benchmark_out="$out/$name.json" --benchmark_out_format=json >"$out/$name.txt" 2>&1; then
    echo "bench: $name failed (see $out/$name.txt)" >&2
  fi
done

# The start of an awk program that reads a binary's JSON report, which has
# one field a line: each benchmark's fields are in f[] when the line that
# closes its record, /^    \}/, comes.
records='
    /"benchmarks": \[/ { inside = 1; next }
    inside && /^    \{/ { split("", f); next }
    inside && /^      "/ {
      key = $0; sub(/^ *"/, "", key); sub(/".*/, "", key)
      value = $0; sub(/^[^:]*: */, "", value); sub(/,$/, "", value); gsub(/"/, "", value)
      f[key] = value
      next
    }
'

# A figure from a binary's JSON report: the median of the benchmark named
# (or its only run, when it runs once), and there the real time in
# microseconds or a counter.
figure() {
  local bench=$1 name=$2 column=$3
  [ -f "$out/$bench.json" ] || return 0
  awk -v name="$name" -v column="$column" "$records"'
    inside && /^    \}/ {
      run = f["run_name"]
      if (run != name && index(run, name "/") != 1) next
      if (f["error_occurred"] == "true") next
      median = f["aggregate_name"] == "median"
      if (!median && (f["run_type"] != "iteration" || found == 2)) next
      if (column == "time") {
        unit = f["time_unit"]
        scale = unit == "ns" ? 0.001 : unit == "ms" ? 1000 : unit == "s" ? 1e6 : 1
        got = f["real_time"] * scale
      } else {
        if (!(column in f)) next
        got = f[column]
      }
      result = got
      found = median ? 2 : 1
    }
    END { if (found) printf "%.6g\n", result }
  ' "$out/$bench.json"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b != "" && b + 0 != 0) printf "%.2f", a / b; else printf "-" }'; }
ms() { awk -v v="$1" 'BEGIN { if (v == "") printf "-"; else printf "%.2f ms", v / 1000 }'; }
us() { awk -v v="$1" 'BEGIN { if (v == "") printf "-"; else printf "%.1f us", v }'; }
kb() { awk -v v="$1" 'BEGIN { if (v == "") printf "-"; else printf "%.0f kB", v }'; }
num() { awk -v v="$1" -v unit="$2" 'BEGIN { if (v == "") printf "-"; else printf "%.3g%s", v, unit }'; }

row() { printf '| %s | %s | %s | %s | %s |\n' "$@"; }

startup() { figure startup_bench "StartupToMap/$1" "$2"; }
tarvok_time=$(startup tarvok time) xcalc_time=$(startup xcalc time) cold_time=$(startup tarvok_cold time)
tarvok_cpu=$(startup tarvok cpu_ms) xcalc_cpu=$(startup xcalc cpu_ms) cold_cpu=$(startup tarvok_cold cpu_ms)
switch_cpu=$(startup tarvok_locale_switch cpu_ms)
tarvok_pss=$(startup tarvok pss_idle_kB) xcalc_pss=$(startup xcalc pss_idle_kB)
tarvok_rss=$(startup tarvok rss_idle_kB) xcalc_rss=$(startup xcalc rss_idle_kB)
get_time=$(figure startup_bench ExecToAnswer/dlgctl_get time) true_time=$(figure startup_bench ExecToAnswer/true time)
find_each=$(figure desktop_bench BM_FindWindowAmong1000 per_window)
find_calls=$(figure desktop_bench BM_FindWindowAmong1000 syscalls_per_window)
list_each=$(figure desktop_bench BM_ListingOf1000 per_window)
list_calls=$(figure desktop_bench BM_ListingOf1000 syscalls_per_window)
fleet() { figure desktop_bench "BM_$1AmongProcesses/$2" "$3"; }
fleet_row() {
  local what=$1 call=$2 goal=$3 n line=""
  for n in 10 100 300; do line="$line, N=$n $(us "$(fleet "$call" $n time)")"; done
  row "$what, N processes of 2 windows each" "${line#, }" "N=1 $(us "$(fleet "$call" 1 time)")" \
    "$(ratio "$(fleet "$call" 300 time)" "$(fleet "$call" 1 time)")" "$goal"
  row "system calls of one $what" "N=300 $(num "$(fleet "$call" 300 syscalls)" "")" \
    "N=1 $(num "$(fleet "$call" 1 syscalls)" "")" \
    "$(ratio "$(fleet "$call" 300 syscalls)" "$(fleet "$call" 1 syscalls)")" "1.00: no growth with N"
}
alone() { figure screen_bench "MemoryAlone/$1" "$2"; }
alone_tarvok_pss=$(alone tarvok pss_kB) alone_xcalc_pss=$(alone xcalc pss_kB)
alone_tarvok_rss=$(alone tarvok rss_kB) alone_xcalc_rss=$(alone xcalc rss_kB)
alone_tarvok_anon=$(alone tarvok pss_anon_kB) alone_tarvok_shmem=$(alone tarvok pss_shmem_kB)
to_pixels_tarvok=$(figure screen_bench ClickToPixels/tarvok median_click_us)
to_pixels_xcalc=$(figure screen_bench ClickToPixels/xcalc median_click_us)
repaint_time=$(figure paint_bench RepaintDialog time) memcpy_time=$(figure paint_bench MemcpyDialogBytes time)
click_time=$(figure link_bench BM_ValueAcrossLink time) trip_time=$(figure link_bench BM_BareRoundTrip time)
posts_time=$(figure post_bench BM_MillionPostsAcrossProcesses time)
posts_refused=$(figure post_bench BM_MillionPostsAcrossProcesses refused)
posts_receiver_kb=$(figure post_bench BM_MillionPostsAcrossProcesses receiver_rss_growth_kB)
posts_sender_kb=$(figure post_bench BM_MillionPostsAcrossProcesses sender_rss_growth_kB)
idle_tarvok=$(figure startup_bench IdleWakeups tarvok_per_s) idle_xcalc=$(figure startup_bench IdleWakeups xcalc_per_s)
blinking=$(figure startup_bench IdleWakeups tarvok_blinking_per_s)
wayland_time=$(figure wayland_startup_bench StartupToFrame/tarvok_wayland time)
per_window() {
  [ -n "$1" ] || { printf -- "-"; return; }
  awk -v s="$1" -v c="$2" 'BEGIN { printf "%.2f us, %s syscalls", s * 1e6, c == "" ? "?" : sprintf("%.3g", c) }'
}

echo
echo "Medians of $rounds interleaved rounds, $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
row figure project anchor ratio goal
row --- --- --- --- ---
row "exec to mapped window" "tarvok $(ms "$tarvok_time")" "xcalc $(ms "$xcalc_time")" "$(ratio "$tarvok_time" "$xcalc_time")" "<= 1.0"
row "CPU used up to the map" "$(num "$tarvok_cpu" " ms")" "xcalc $(num "$xcalc_cpu" " ms")" "$(ratio "$tarvok_cpu" "$xcalc_cpu")" "<= 1.0"
row "PSS when idle" "$(kb "$tarvok_pss")" "xcalc $(kb "$xcalc_pss")" "$(ratio "$tarvok_pss" "$xcalc_pss")" "<= 1.0"
row "RSS when idle" "$(kb "$tarvok_rss")" "xcalc $(kb "$xcalc_rss")" "$(ratio "$tarvok_rss" "$xcalc_rss")" "<= 1.2"
row "PSS when idle, the program alone (screen_bench)" "$(kb "$alone_tarvok_pss") (anonymous $(kb "$alone_tarvok_anon"), shared with the X server $(kb "$alone_tarvok_shmem"))" "xcalc $(kb "$alone_xcalc_pss")" "$(ratio "$alone_tarvok_pss" "$alone_xcalc_pss")" "<= 0.9"
row "RSS when idle, the program alone" "$(kb "$alone_tarvok_rss")" "xcalc $(kb "$alone_xcalc_rss")" "$(ratio "$alone_tarvok_rss" "$alone_xcalc_rss")" "<= 1.0"
row "click to the last pixel it changes on X11 (Add; xcalc: its 1)" "$(us "$to_pixels_tarvok")" "xcalc $(us "$to_pixels_xcalc")" "$(ratio "$to_pixels_tarvok" "$to_pixels_xcalc")" "<= 0.8"
row "whole-dialog repaint, headless (paint_bench)" "$(us "$repaint_time")" "memcpy of its bytes $(us "$memcpy_time")" "$(ratio "$repaint_time" "$memcpy_time")" "<= 4"
row "one \`dlgctl get\`" "$(ms "$get_time")" "\`/bin/true\` $(ms "$true_time")" "$(ratio "$get_time" "$true_time")" "<= 1.5"
row "FindWindowA / a listing, per top-level window" "$(per_window "$find_each" "$find_calls") / $(per_window "$list_each" "$list_calls")" "-" "-" "<= 1 us, no file read per window"
fleet_row FindWindowA FindWindow "<= 30 us at N=300"
fleet_row EnumWindows EnumWindows "<= 100 us at N=300"
row "first listing of a process (\`dlgctl windows\`), N=300" \
  "$(us "$(fleet FirstListing 300 time)"), $(num "$(fleet FirstListing 300 syscalls)" " syscalls")" \
  "N=1 $(us "$(fleet FirstListing 1 time)"), $(num "$(fleet FirstListing 1 syscalls)" " syscalls")" \
  "$(ratio "$(fleet FirstListing 300 time)" "$(fleet FirstListing 1 time)")" "-"
row "one click of Send to Pellix to the value shown (link_bench ValueAcrossLink)" "$(us "$click_time")" "bare round trip $(us "$trip_time")" "$(ratio "$click_time" "$trip_time")" "<= 3"
row "1,000,000 PostMessageA across processes (post_bench)" "$(ms "$posts_time"), $(num "$posts_refused" "") refused; RSS after: receiver $(kb "$posts_receiver_kb"), sender $(kb "$posts_sender_kb") more" "-" "-" "<= 3 s, RSS back within 2 MB"
row "idle wake-ups of a focused calculator" "$(num "$idle_tarvok" " a second") (blinking: $(num "$blinking" ""))" "xcalc $(num "$idle_xcalc" " a second")" "-" "0 once the caret rests"
row "CPU up to the map after a switch of locale (C, C.UTF-8 by turns)" "$(num "$switch_cpu" " ms")" "warm start $(num "$tarvok_cpu" " ms")" "$(ratio "$switch_cpu" "$tarvok_cpu")" "<= 1.1"
row "exec to first frame on Wayland (sway headless) beside X11 (Xvfb)" "tarvok on Wayland $(ms "$wayland_time")" "tarvok on X11 $(ms "$tarvok_time")" "$(ratio "$wayland_time" "$tarvok_time")" "<= 1.2"
row "exec to mapped window, empty font cache" "tarvok $(ms "$cold_time"), CPU $(num "$cold_cpu" " ms")" "xcalc $(ms "$xcalc_time"), CPU $(num "$xcalc_cpu" " ms")" "$(ratio "$cold_time" "$xcalc_time")" "no slower than before the cache"

echo
echo "Every benchmark (median real time):"
for json in "$out"/*.json; do
  awk -v bench="$(basename "$json" .json)" "$records"'
    inside && /^    \}/ {
      shown = f["aggregate_name"] == "median" || (f["run_type"] == "iteration" && f["repetitions"] == 1)
      if (f["error_occurred"] == "true") printf "  %-14s %-58s failed: %s\n", bench, f["run_name"], f["error_message"]
      else if (shown) printf "  %-14s %-58s %12.4g %s\n", bench, f["run_name"], f["real_time"], f["time_unit"]
    }
  ' "$json"
done
