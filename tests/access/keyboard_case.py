"""Tab and Shift+Tab through the calculator, typed on the X server: each
control that takes the focus is announced (state focused) in tab order, and
so is each menu title and item the menus highlight."""

import subprocess

import atspi_case as case

case.turn_bus_on()
# Listening before the program starts: it learns at start which events
# somebody wants.
log = case.EventLog("object:state-changed:focused")
case.start("tarvok")
app = case.find_application("tarvok")
frame = case.frame_of(app, case.CALCULATOR)
case.wait_for(lambda: case.find(frame, "entry", "Eax").getState().contains(case.pyatspi.STATE_FOCUSED),
              "the first field to have the focus")



def xdotool(*words):
    subprocess.run(["xdotool"] + list(words), check=True, timeout=case.DEADLINE, stdout=subprocess.DEVNULL)


window = subprocess.run(["xdotool", "search", "--sync", "--name", case.CALCULATOR], check=True, capture_output=True,
                        text=True, timeout=case.DEADLINE).stdout.split()[0]
xdotool("windowfocus", "--sync", window)
log.clear()


def focused_in_turn(count):
    """The controls that took the focus since the keys began, in turn. The
    field that had it at start may still be announced late (by the module as
    it loads, by the window's activation), so it is not counted before the
    first key moved the focus away; a repeated announcement is one."""
    turns = []
    for kind, role, name, on in log.events:
        target = (role, name)
        if on != 1 or (turns and turns[-1] == target) or (not turns and target == ("entry", "Eax")):
            continue
        turns.append(target)
    return turns[:count]


steps = [("Tab", ("check box", "Eax")), ("Tab", ("entry", "Ebx")), ("Tab", ("check box", "Ebx")),
         ("Tab", ("entry", "Ecx")), ("shift+Tab", ("check box", "Ebx")), ("shift+Tab", ("entry", "Ebx"))]
for done, (key, wanted) in enumerate(steps, start=1):
    xdotool("key", "--window", window, key)
    case.wait_for(lambda: len(focused_in_turn(done)) == done, "focus after %s (step %d)" % (key, done))
    got = focused_in_turn(done)[-1]
    case.check(got == wanted, "step %d (%s): the focus went to %r, not %r" % (done, key, got, wanted))
# The menus from the keyboard: F10 highlights the first title, Down opens
# its menu on the first item; Escape closes the menu back to its title, and
# a second Escape gives the focus back to the field.
menu_steps = [("F10", ("menu", "Tools")), ("Down", ("menu item", "Quorvex")), ("Down", ("menu item", "Pellix")),
              ("Escape", ("menu", "Tools")), ("Escape", ("entry", "Ebx"))]
for key, wanted in menu_steps:
    steps.append((key, wanted))
    done = len(steps)
    xdotool("key", "--window", window, *key.split())
    case.wait_for(lambda: len(focused_in_turn(done)) == done, "focus after %s (step %d)" % (key, done))
    got = focused_in_turn(done)[-1]
    case.check(got == wanted, "step %d (%s): the focus went to %r, not %r" % (done, key, got, wanted))
print("focus events:", focused_in_turn(len(steps)))
# The announced control is the one that has the focus now.
case.check(case.find(frame, "entry", "Ebx").getState().contains(case.pyatspi.STATE_FOCUSED), "Ebx is not focused")
print("PASS")
