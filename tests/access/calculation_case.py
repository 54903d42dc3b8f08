"""FF + 1 by AT-SPI alone: the fields are set through EditableText, the boxes
ticked and Add pressed through Action, and the result and the flags read
through Text. Then a refusal: Add with no register ticked brings a message
box, which must appear as an alert whose text can be read and whose OK
button closes it."""

import atspi_case as case

case.turn_bus_on()
case.start("tarvok")
app = case.find_application("tarvok")
frame = case.frame_of(app, case.CALCULATOR)

eax = case.find(frame, "entry", "Eax")
ebx = case.find(frame, "entry", "Ebx")
eax.queryEditableText().setTextContents("FF")
ebx.queryEditableText().setTextContents("1")
case.wait_for(lambda: case.text_of(eax) == "FF" and case.text_of(ebx) == "1", "Eax FF and Ebx 1")
# Editing in place: insert, then delete what was inserted.
eax.queryEditableText().insertText(0, "A", 1)
case.wait_for(lambda: case.text_of(eax) == "AFF", "A inserted before FF")
eax.queryEditableText().deleteText(0, 1)
case.wait_for(lambda: case.text_of(eax) == "FF", "the A deleted again")

for name in ("Eax", "Ebx"):
    box = case.find(frame, "check box", name)
    case.click(box)
    case.wait_for(lambda: case.is_checked(box), name + " ticked")

case.click(case.find(frame, "push button", "Add"))
case.wait_for(lambda: case.text_of(eax) == "100", "Eax to read 100")
flags = {name: case.text_of(case.find(frame, "static", name)) for name in "CPZSOA"}
print("flags after FF + 1:", flags)
case.check(flags["P"] != "" and flags["A"] != "", "P and A are not shown set: %r" % flags)
case.check(all(flags[name] == "" for name in "CZSO"), "a flag other than P and A is set: %r" % flags)

# No register ticked: the calculator refuses with a box.
for name in ("Eax", "Ebx"):
    box = case.find(frame, "check box", name)
    case.click(box)
    case.wait_for(lambda: not case.is_checked(box), name + " unticked")
case.click(case.find(frame, "push button", "Add"))
alert = case.wait_for(lambda: next((w for w in app if w.getRoleName() == "alert"), None), "the refusal box")
case.check(alert.name == "Error 3", "the box is called %r" % alert.name)
case.check(alert.getState().contains(case.pyatspi.STATE_MODAL), "the box is not modal")
texts = [case.text_of(node) for _, node in case.walk(alert) if node.getRoleName() == "label"]
print("the box says:", texts)
case.check(texts == ["Checkkare gli operandi"], "the box's text reads %r" % texts)
case.click(case.find(alert, "push button", "OK"))
case.wait_for(lambda: all(w.getRoleName() != "alert" for w in app), "the box to close")
case.check(case.text_of(eax) == "100", "Eax changed by the refusal")
print("PASS")
