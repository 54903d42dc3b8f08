"""Orca itself, headless: it must speak the Add button's name and role when
the button takes the focus, the refusal box's caption and text when the box
appears, and its own keys must work while the calculator has the keyboard. Orca logs what it would say (SPEECH OUTPUT) in its debug file
even with no speech server, and runs without a braille display when told."""

import os
import re
import shutil
import subprocess
import sys

import atspi_case as case

if shutil.which("orca") is None:
    print("skipped: orca is not installed")
    sys.exit(77)

case.turn_bus_on()
debug = os.path.join(case.WORK, "orca-debug.out")
preferences = os.path.join(case.WORK, "orca-preferences")
os.makedirs(preferences, exist_ok=True)
orca_log = open(os.path.join(case.WORK, "orca.log"), "ab")
runner = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca_runner.py")
orca = subprocess.Popen(["/usr/bin/python3", runner, debug, "--replace", "-d", "braille", "-d", "braille-monitor",
                         "-u", preferences], stdout=orca_log, stderr=orca_log)
case._started.append(orca)
case.find_application("orca", deadline=120)


def spoken():
    if not os.path.exists(debug):
        return []
    with open(debug, errors="replace") as log:
        return [line.strip() for line in log if "SPEECH OUTPUT:" in line]


def heard_since(mark, *fragments):
    """The first line spoken after the mark that holds every fragment."""
    return next((line for line in spoken()[mark:] if all(f in line for f in fragments)), None)


def wait_to_hear(mark, what, *fragments):
    line = case.wait_for(lambda: heard_since(mark, *fragments), "Orca to say " + what, deadline=120)
    print("Orca:", line)
    return line


# Orca presents the window and the control with the focus as the program
# comes up (the module announces them once it is loaded).
mark = len(spoken())
case.start("tarvok")
app = case.find_application("tarvok")
frame = case.frame_of(app, case.CALCULATOR)
wait_to_hear(mark, "the window", "Tarvok 2.1", "frame")
add = case.find(frame, "push button", "Add")

mark = len(spoken())
case.check(add.queryComponent().grabFocus(), "Add refused the focus")
wait_to_hear(mark, "the Add button's name and role", "Add", "button")

mark = len(spoken())
case.click(add)  # nothing ticked: the calculator refuses with a box
wait_to_hear(mark, "the refusal box's text", "Checkkare gli operandi")
case.check(heard_since(mark, "Error 3") is not None, "Orca did not say the box's caption: %r" % spoken()[mark:])
print("Orca on the box:", spoken()[mark:])
case.click(case.find(case.wait_for(lambda: next((w for w in app if w.getRoleName() == "alert"), None), "the box"),
                     "push button", "OK"))
case.wait_for(lambda: all(w.getRoleName() != "alert" for w in app), "the box to close")

# Orca's own keys while the calculator has the keyboard: Orca+T (Insert is
# Orca's key) says the time, and the T never reaches the field.
eax = case.find(frame, "entry", "Eax")
case.check(eax.queryComponent().grabFocus(), "Eax refused the focus")
case.wait_for(lambda: eax.getState().contains(case.pyatspi.STATE_FOCUSED), "Eax to have the focus")
window = subprocess.run(["xdotool", "search", "--sync", "--name", case.CALCULATOR], check=True, capture_output=True,
                        text=True, timeout=case.DEADLINE).stdout.split()[0]
subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=case.DEADLINE)
mark = len(spoken())
subprocess.run(["xdotool", "keydown", "--window", window, "Insert", "key", "--window", window, "t", "keyup", "--window",
                window, "Insert"], check=True, timeout=case.DEADLINE)
line = case.wait_for(lambda: next((l for l in spoken()[mark:] if re.search(r"'\d+:\d\d", l)), None),
                     "Orca to say the time", deadline=120)
print("Orca on Orca+T:", line)
# A key typed after it does arrive, so the field is listening.
subprocess.run(["xdotool", "key", "--window", window, "a"], check=True, timeout=case.DEADLINE)
case.wait_for(lambda: case.text_of(eax) == "a", "the a typed after Orca+T")
print("PASS")
