#@ fixture: arithmetic
echo $((007)) $((n + 1)) $((nope + 1)) $((2x)) $((99999999999999999999))
