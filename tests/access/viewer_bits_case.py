"""The viewer's 32 bit boxes follow a value the calculator sends: each box's
checked state matches its bit, and the boxes that changed said so. A menu
item's action (SetOne) works on them as the menu does."""

import atspi_case as case

case.turn_bus_on()
# Listening before the programs start: they learn at start which events
# somebody wants, where a listener added later reaches them only some time
# after it was added.
log = case.EventLog("object:state-changed:checked")
case.start("pellix")
viewer_app = case.find_application("pellix")
viewer = case.frame_of(viewer_app, case.VIEWER)
case.start("tarvok")
calculator = case.frame_of(case.find_application("tarvok"), case.CALCULATOR)
bits = [case.find(viewer, "toggle button", str(bit)) for bit in range(32)]
case.check(not any(case.is_checked(box) for box in bits), "a bit box is checked at start")
log.clear()

# Link the two as a person would: request, confirm, accept.
case.dlgctl("click", case.CALCULATOR, "1086")
case.dlgctl("ok", "--of", case.CALCULATOR)
case.dlgctl("box", "--of", case.CALCULATOR)
case.dlgctl("ok", "--of", case.CALCULATOR)

value = 0x800000A5
eax = case.find(calculator, "entry", "Eax")
eax.queryEditableText().setTextContents("%X" % value)
case.wait_for(lambda: case.text_of(eax) == "%X" % value, "Eax to hold the value")
box = case.find(calculator, "check box", "Eax")
case.click(box)
case.wait_for(lambda: case.is_checked(box), "Eax ticked")
case.click(case.find(calculator, "push button", "Send to Pellix"))

wanted = [bool(value >> bit & 1) for bit in range(32)]
case.wait_for(lambda: [case.is_checked(b) for b in bits] == wanted, "the bit boxes to show %X" % value)
# Events are taken in between the calls above; wait for those still on the way.
set_bits = [bit for bit in range(32) if wanted[bit]]


def announced():
    return sorted(int(name) for kind, role, name, on in log.events if role == "toggle button" and on == 1)


case.wait_for(lambda: announced() == set_bits, "checked events for bits %r" % set_bits)
print("bits set:", announced())

# The menus by Action too: Things > SetOne ticks every box.
case.click(case.find(viewer, "menu item", "SetOne"))
case.wait_for(lambda: all(case.is_checked(b) for b in bits), "SetOne to tick every bit box")
print("PASS")
