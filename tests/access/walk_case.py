"""The whole tree of each program, as a screen reader walks it: every
object's role, name and states against the table a listener must hear
(expected_*.txt), then the relations and descriptions that carry meaning."""

import difflib
import os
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

viewer = compare("pellix", case.VIEWER)
radio = case.find(viewer, "radio button", "Arrived")
case.check(relations(radio).get("member of") == ["Arrived", "Auxiliary"], "radio group: %r" % relations(radio))
case.check(relations(radio).get("labelled by") == ["Arrived"], "the Arrived radio button has no label")
print("PASS")
