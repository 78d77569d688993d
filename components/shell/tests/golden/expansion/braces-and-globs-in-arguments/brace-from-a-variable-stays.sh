#@ fixture: expansion
v='{x,y}'; echo $v
