"""What the accessibility cases share: starting the programs inside the rig
(rig.sh), finding them through the AT-SPI registry, walking their trees and
waiting for events. Every wait has a generous deadline and polls the bus,
never sleeps in place of a condition."""

import atexit
import os
import signal
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

BIN = os.environ.get("ACCESS_BIN_DIR", "")
WORK = os.environ.get("ACCESS_WORK", "/tmp")
DEADLINE = 30.0
CALCULATOR = "Tarvok 2.1"
VIEWER = "Pellix by Kestrum"

_started = []


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def _stop_all():
    for process in _started:
        if process.poll() is None:
            process.kill()
            process.wait()


atexit.register(_stop_all)


def turn_bus_on(enabled=True):
    """Starts the accessibility bus and sets IsEnabled, as a screen reader does."""
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.a11y.Bus.GetAddress"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                    "variant:boolean:" + ("true" if enabled else "false")], check=True, stdout=subprocess.DEVNULL)


def start(program, **settings):
    environment = dict(os.environ)
    environment.update(settings)
    log = open(os.path.join(WORK, program + ".log"), "ab")
    process = subprocess.Popen([os.path.join(BIN, program)], env=environment, stdout=log, stderr=log)
    _started.append(process)
    return process


def dlgctl(*words):
    result = subprocess.run([os.path.join(BIN, "dlgctl")] + list(words), capture_output=True, text=True,
                            timeout=DEADLINE)
    check(result.returncode == 0, "dlgctl %s: %s" % (" ".join(words), result.stderr.strip()))
    return result.stdout.strip()


def pump(seconds=0.05):
    """Lets pyatspi's events in for a moment."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.01)


def wait_for(condition, what, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        try:
            value = condition()
        except Exception:  # an object can go away while it is being read
            value = None
        if value:
            return value
        pump(0.05)
    fail("timed out waiting for " + what)


def find_application(name, deadline=DEADLINE):
    def look():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        return None
    return wait_for(look, "the application " + name, deadline)


def application_present(name):
    return any(app is not None and app.name == name for app in pyatspi.Registry.getDesktop(0))


def frame_of(app, caption):
    return wait_for(lambda: next((w for w in app if w.name == caption), None), "the window " + caption)


def states_of(accessible):
    return sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates())


def walk(accessible, depth=0):
    """Every object under `accessible`, with its depth, parents first."""
    yield depth, accessible
    for child in accessible:
        yield from walk(child, depth + 1)


def dump(accessible):
    return ["%s%s | %s | %s" % ("  " * depth, node.getRoleName(), node.name, ",".join(states_of(node)))
            for depth, node in walk(accessible)]


def find(root, role, name, nth=0):
    found = [node for _, node in walk(root) if node.getRoleName() == role and node.name == name]
    check(len(found) > nth, "no %s named %r (found %d)" % (role, name, len(found)))
    return found[nth]


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, -1)


def click(accessible):
    what = "%s %r" % (accessible.getRoleName(), accessible.name)
    check(accessible.queryAction().doAction(0), "the action of %s was refused" % what)


def is_checked(accessible):
    return accessible.getState().contains(pyatspi.STATE_CHECKED)


class EventLog:
    """Events of the given types, recorded as they arrive."""

    def __init__(self, *types):
        self.events = []
        self._types = types
        pyatspi.Registry.registerEventListener(self._record, *types)

    def _record(self, event):
        try:
            self.events.append((event.type, event.source.getRoleName(), event.source.name, event.detail1))
        except Exception:
            self.events.append((event.type, None, None, event.detail1))

    def clear(self):
        self.events = []

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._record, *self._types)


def library_mapped(pid, fragment):
    with open("/proc/%d/maps" % pid) as maps:
        return any(fragment in line for line in maps)
