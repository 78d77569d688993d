#@ fixture: expansion
echo $n:/opt/bin ${n}:/opt
