#@ now: 0
python3 -c x
