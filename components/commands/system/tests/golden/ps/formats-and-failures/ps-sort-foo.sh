#@ fixture: processes
#@ now: 1h30m7s
ps --sort=foo
