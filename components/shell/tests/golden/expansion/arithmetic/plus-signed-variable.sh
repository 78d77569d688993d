#@ fixture: arithmetic
p=+5; echo $((p + 1))
