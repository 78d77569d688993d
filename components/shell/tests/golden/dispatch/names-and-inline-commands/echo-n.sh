#@ now: 0
echo -n
