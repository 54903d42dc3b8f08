# One session with both programs, as dlgctl commands. run_scenario.sh sources
# this file once per system with its own `step`, which runs one dlgctl
# command there and writes the command and what it printed to the
# transcript; the two transcripts must be the same.
calculator="Tarvok 2.1"
viewer="Pellix by Kestrum"
flag_ids="1042 1043 1044 1045 1046 1047"  # C P Z S O A

step wait "$calculator"
step wait "$viewer"

# Every control with its class and styles: the same on both systems, also
# where the dialog manager gives bordered controls the sunken 3-D edge.
step controls "$calculator"
step controls "$viewer"

# Add on Eax and Ebx, and the flags it leaves; then the carry out of the top.
step set "$calculator" 1000 FF
step set "$calculator" 1002 1
step check "$calculator" 1001 1
step check "$calculator" 1003 1
step click "$calculator" 1030
step get "$calculator" 1000
for id in $flag_ids; do step get "$calculator" "$id"; done
step set "$calculator" 1000 FFFFFFFF
step click "$calculator" 1030
step get "$calculator" 1000
for id in $flag_ids; do step get "$calculator" "$id"; done

# Refusals: one operand for Add, then a register that is not hexadecimal
# (a message with a letter beyond ASCII).
step check "$calculator" 1003 0
step click "$calculator" 1030
step box --of "$calculator"
step ok --of "$calculator"
step check "$calculator" 1003 1
step set "$calculator" 1000 G
step click "$calculator" 1031
step box --of "$calculator"
step ok --of "$calculator"
step get "$calculator" 1000

# A slot: store all nine registers in M1, change Eax, recall it with R1, and
# the tip R1 shows.
step set "$calculator" 1000 1F
step click "$calculator" 1019
step set "$calculator" 1000 0
step click "$calculator" 1033
step get "$calculator" 1000
step_hover_tip "$calculator" 1033

# A session: the request and its two boxes, a value to the viewer, values
# back into Recived, and Send to Register into Ecx.
step click "$calculator" 1086
step box --of "$calculator"
step ok --of "$calculator"
step box --of "$calculator"
step ok --of "$calculator"
step check "$calculator" 1003 0
step click "$calculator" 1085
step get "$viewer" 1032
step get "$viewer" 1042
step get "$viewer" 1045
step check "$viewer" 1040
step check "$viewer" 1105
step set "$viewer" 1032 FFFFFFFF
step check "$viewer" 1043 1
step click "$viewer" 1036
step get "$calculator" 1016
step set "$viewer" 1032 0
step check "$viewer" 1043 1
step click "$viewer" 1036
step get "$calculator" 1016
step set "$viewer" 1033 C0DE
step check "$viewer" 1044 1
step click "$viewer" 1036
step get "$calculator" 1016
step check "$calculator" 1001 0
step check "$calculator" 1005 1
step click "$calculator" 1032
step get "$calculator" 1004

# The calculator closes the session; the viewer is free and says so on Send.
step click "$calculator" 1087
step check "$viewer" 1043 1
step click "$viewer" 1036
step box --of "$viewer"
step ok --of "$viewer"

# A text beyond ASCII, there and back.
step set "$viewer" 1033 "Perché caffè"
step get "$viewer" 1033

step close "$viewer"
step close "$calculator"
