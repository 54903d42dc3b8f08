"""A screen reader that starts after the program: the program runs with no
module while the accessibility bus is off, and loads it as soon as the bus
says a client wants it, so the reader finds the whole tree."""

import atspi_case as case

process = case.start("tarvok")
case.dlgctl("wait", case.CALCULATOR)
case.dlgctl("get", case.CALCULATOR, "1000")
case.check(not case.library_mapped(process.pid, "libdlgaccess"), "the module came before anybody asked")

case.turn_bus_on()
app = case.find_application("tarvok")
frame = case.frame_of(app, case.CALCULATOR)
case.check(case.find(frame, "push button", "Add") is not None, "no Add button")
case.check(case.library_mapped(process.pid, "libdlgaccess"), "the module is not mapped")
print("PASS")
