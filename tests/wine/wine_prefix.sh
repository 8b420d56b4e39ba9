#!/bin/sh
# The Wine prefix of the end-to-end tests under Wine, kept in the build
# directory so that only the first run pays for making it.
#   wine_prefix.sh start PREFIX WINE64 WINESERVER HOME
#     makes the prefix where it is missing, saying how long that took, and
#     starts a wineserver that stays until stop, with the services Wine
#     starts for a first program, so that each test's program starts at
#     once (and a test's frozen clock never meets their start-up, which
#     then waits for ever);
#   wine_prefix.sh stop PREFIX WINE64 WINESERVER HOME
#     ends that wineserver and its programs;
#   wine_prefix.sh run PREFIX WINE64 WINESERVER HOME PROGRAM [ARGUMENTS]
#     runs the Windows PROGRAM under that wineserver.
# What Wine writes stays in HOME, in the build directory: its home, XDG
# directories and temporary files (the wineserver's socket among them)
# there, and winemenubuilder off, which would add menu entries and file
# associations for the programs it runs. The tests set the same.
set -eu
action=$1
wine64=$3
wineserver=$4
home=$5
export WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d HOME="$home" \
  XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" TMPDIR="$home/tmp"
mkdir -p "$TMPDIR"
case $action in
  start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      begin=$(date +%s%N)
      "$wine64" wineboot --init </dev/null >/dev/null 2>&1
      "$wineserver" -w
      end=$(date +%s%N)
      echo "Wine prefix made in $(( (end - begin) / 1000000 )) ms: $WINEPREFIX"
    fi
    # Its own output elsewhere: it outlives this script, and whoever reads
    # the script's output would wait for it. One left from a run that was
    # stopped before its stop refuses to start a second, and serves.
    "$wineserver" -p </dev/null >/dev/null 2>&1 || true
    begin=$(date +%s%N)
    "$wine64" cmd /c exit 0 </dev/null >/dev/null 2>&1
    end=$(date +%s%N)
    echo "Wine's services started in $(( (end - begin) / 1000000 )) ms"
    # Debian's Wine keeps the wineserver's socket in a directory of TMPDIR.
    ls -d "$TMPDIR"/wine-* >/dev/null 2>&1 || { echo "the wineserver's directory is not in $TMPDIR" >&2; exit 1; }
    ;;
  stop) "$wineserver" -k || true ;;
  run) shift 5; exec "$wine64" "$@" ;;
  *) echo "usage: wine_prefix.sh start|stop|run PREFIX WINE64 WINESERVER HOME [PROGRAM ...]" >&2; exit 2 ;;
esac
