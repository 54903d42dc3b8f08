"""Nobody listening costs nothing: without a session bus no ATK, GLib or
D-Bus library is mapped; with a session bus whose accessibility bus is off,
only libdbus is, to hear when it turns on; DLG_ACCESSIBILITY=0 and
NO_AT_BRIDGE=1 keep the module out even with the bus on."""

import os
import tempfile

import atspi_case as case

HEAVY = ("libatk-1.0", "libatk-bridge", "libglib-2.0", "libgobject-2.0", "libdlgaccess")


def mapped_after_start(**settings):
    """Starts the calculator, waits until its loop has run after the first
    window showed (a dlgctl round trip), and lists what is mapped."""
    process = case.start("tarvok", **settings)
    case.dlgctl("wait", case.CALCULATOR)
    case.dlgctl("get", case.CALCULATOR, "1000")
    found = [name for name in HEAVY + ("libdbus-1",) if case.library_mapped(process.pid, name)]
    process.kill()
    process.wait()
    case.wait_for(lambda: not os.path.exists("/proc/%d" % process.pid) or True, "the calculator to end")
    return found


# No session bus at all: neither the variable nor the per-user socket.
environment = os.environ.copy()
os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
empty_runtime = tempfile.mkdtemp(dir=case.WORK)
found = mapped_after_start(XDG_RUNTIME_DIR=empty_runtime)
case.check(found == [], "without a bus these are mapped: %r" % found)
os.environ.update(environment)

# A session bus, but its accessibility bus is not running.
found = mapped_after_start()
case.check(found == ["libdbus-1"], "with the accessibility bus off these are mapped: %r" % found)

case.turn_bus_on()
for settings in ({"DLG_ACCESSIBILITY": "0"}, {"NO_AT_BRIDGE": "1"}):
    found = mapped_after_start(**settings)
    case.check(not any(name in found for name in HEAVY), "with %r these are mapped: %r" % (settings, found))

# And with the bus on and nothing said against it, the module comes.
found = mapped_after_start()
case.check("libdlgaccess" in found and "libatk-bridge" in found, "with the bus on only %r are mapped" % found)
print("PASS")
