#@ fixture: expansion
echo ${n-y} ${n:+y} ${n#p}
