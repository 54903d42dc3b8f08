"""The whole tree of each program, as a screen reader walks it: every
object's role, name and states against the table a listener must hear
(expected_*.txt), then the relations and descriptions that carry meaning."""

import difflib
import os
import subprocess
import sys

import atspi_case as case

HERE = os.path.dirname(os.path.abspath(__file__))


def compare(program, caption):
    case.start(program)
    app = case.find_application(program)
    case.frame_of(app, caption)
    got = case.dump(app)
    print("\n".join(got))
    with open(os.path.join(HERE, "expected_%s.txt" % program)) as table:
        wanted = [line.rstrip("\n") for line in table if not line.startswith("#")]
    if got != wanted:
        sys.stdout.writelines(difflib.unified_diff([w + "\n" for w in wanted], [g + "\n" for g in got],
                                                   "expected_%s.txt" % program, "what the bus says"))
        case.fail("the tree of %s differs from the table" % program)
    return app


def relations(accessible):
    out = {}
    for relation in accessible.getRelationSet():
        kind = case.pyatspi.relationToString(relation.getRelationType())
        out[kind] = [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return out


case.turn_bus_on()
calculator = compare("tarvok", case.CALCULATOR)
# The field and its box are both labelled by the one label above and beside them.
label = case.find(calculator, "label", "Eax")
case.check(relations(label).get("label for") == ["Eax", "Eax"], "Eax label-for: %r" % relations(label))
case.check(relations(case.find(calculator, "check box", "Eax")).get("labelled by") == ["Eax"],
           "the Eax box is not labelled by its label")
flag = case.find(calculator, "static", "P")
case.check(relations(flag).get("labelled by") == ["P"], "the P indicator is not labelled by P")
# A slot's R button tells what the slot holds, as its tooltip does.
recall = case.find(calculator, "push button", "R")
case.check(recall.description.startswith("Eax=0"), "R button description %r" % recall.description)
# Extents are on the screen and inside the window.
window = case.find(calculator, "frame", case.CALCULATOR).queryComponent().getExtents(case.pyatspi.DESKTOP_COORDS)
add = case.find(calculator, "push button", "Add").queryComponent().getExtents(case.pyatspi.DESKTOP_COORDS)
case.check(add.width > 0 and add.height > 0, "Add has no size")
case.check(window.x <= add.x and add.x + add.width <= window.x + window.width and
           window.y <= add.y and add.y + add.height <= window.y + window.height, "Add lies outside its window")



def extents(accessible):
    return accessible.queryComponent().getExtents(case.pyatspi.DESKTOP_COORDS)


def inside(inner, outer):
    return (outer.x <= inner.x and inner.x + inner.width <= outer.x + outer.width and
            outer.y <= inner.y and inner.y + inner.height <= outer.y + outer.height)


def drawn(accessible):
    box = extents(accessible)
    if box.width > 0 and box.height > 0:
        return True
    # Nowhere: all four are -1, as ATK has it.
    case.check((box.x, box.y, box.width, box.height) == (-1, -1, -1, -1), "extents %r are neither a place nor none" % box)
    return False


def xdotool(*words):
    subprocess.run(["xdotool"] + list(words), check=True, timeout=case.DEADLINE, stdout=subprocess.DEVNULL)


# Each menu title has its own place in the bar, one after the other in the
# window's top row; the items of a closed menu are drawn nowhere and claim
# no place.
frame = case.find(calculator, "frame", case.CALCULATOR)
tools, about = case.find(calculator, "menu", "Tools"), case.find(calculator, "menu", "About")
bar = extents(case.find(calculator, "menu bar", ""))
for title in (tools, about):
    box = extents(title)
    case.check(box.width > 0 and inside(box, bar) and inside(box, window), "the menu %s lies at %r" % (title.name, box))
case.check(extents(tools).x + extents(tools).width <= extents(about).x, "About is not right of Tools in the bar")
quorvex, pellix = case.find(calculator, "menu item", "Quorvex"), case.find(calculator, "menu item", "Pellix")
exit_item = case.find(calculator, "menu item", "Exit")
for item in (quorvex, pellix, exit_item):
    case.check(not drawn(item), "the closed menu's %s claims %r" % (item.name, extents(item)))
# Opened (F10, Down), the Tools items stand in its popup below their title,
# one below the other; the About menu's stay closed.
window_id = subprocess.run(["xdotool", "search", "--sync", "--name", case.CALCULATOR], check=True, capture_output=True,
                           text=True, timeout=case.DEADLINE).stdout.split()[0]
xdotool("windowfocus", "--sync", window_id)
xdotool("key", "--window", window_id, "F10")
xdotool("key", "--window", window_id, "Down")
case.wait_for(lambda: drawn(quorvex) and drawn(pellix), "the Tools items to be drawn in their popup")
title, first, second = extents(tools), extents(quorvex), extents(pellix)
case.check(first.y >= title.y + title.height, "Quorvex at %r is not below Tools at %r" % (first, title))
case.check(title.x <= first.x < title.x + title.width, "Quorvex at %r is not under Tools at %r" % (first, title))
case.check(second.y >= first.y + first.height and second.x == first.x and second.width == first.width,
           "Pellix at %r is not right below Quorvex at %r" % (second, first))
case.check(not drawn(exit_item), "Exit claims %r while its menu is closed" % extents(exit_item))
for node in (frame, tools, about, quorvex, pellix, exit_item):
    box = extents(node)
    print("extents of %s %s, Tools open: %d,%d %dx%d" % (node.getRoleName(), node.name, box.x, box.y, box.width,
                                                        box.height))
xdotool("key", "--window", window_id, "Escape")
xdotool("key", "--window", window_id, "Escape")
case.wait_for(lambda: not drawn(quorvex), "the Tools items to claim no place once the menu closed")

viewer = compare("pellix", case.VIEWER)
radio = case.find(viewer, "radio button", "Arrived")
case.check(relations(radio).get("member of") == ["Arrived", "Auxiliary"], "radio group: %r" % relations(radio))
case.check(relations(radio).get("labelled by") == ["Arrived"], "the Arrived radio button has no label")
print("PASS")
