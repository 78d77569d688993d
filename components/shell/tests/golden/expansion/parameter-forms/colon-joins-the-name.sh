#@ fixture: expansion
echo $PATH:/opt/bin ${n}:/opt
