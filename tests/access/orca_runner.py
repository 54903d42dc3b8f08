"""Runs Orca with its debug file written line by line: Orca opens the file
with Python's default buffering, so what it said would reach the file only
in blocks of several kilobytes, too late for a test to follow it.

    orca_runner.py DEBUG_FILE ORCA_ARGUMENTS..."""

import builtins
import runpy
import sys

debug_path = sys.argv[1]
sys.argv = ["orca"] + sys.argv[2:] + ["--debug-file=" + debug_path]
real_open = builtins.open


def open_line_buffered(file, mode="r", buffering=-1, *args, **kwargs):
    if file == debug_path and "w" in mode:
        buffering = 1
    return real_open(file, mode, buffering, *args, **kwargs)


builtins.open = open_line_buffered
runpy.run_path("/usr/bin/orca", run_name="__main__")
