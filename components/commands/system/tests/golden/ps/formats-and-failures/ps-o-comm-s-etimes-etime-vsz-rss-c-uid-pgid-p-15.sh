#@ fixture: processes
#@ now: 1h30m7s
ps -o comm,s,etimes,etime,vsz,rss,c,uid,pgid -p 15
