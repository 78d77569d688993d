#@ now: 0
Echo hi; ECHO -n a b; echo -e a
