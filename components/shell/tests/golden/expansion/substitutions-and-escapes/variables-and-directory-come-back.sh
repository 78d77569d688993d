#@ fixture: expansion
x=1; y=$(x=2; cd /tmp; echo $x); echo $x $y; pwd
