#@ now: 0
which -x ls
