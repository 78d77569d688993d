#@ fixture: expansion
v='*.txt'; echo $v
