#@ file: /home/ana/n "1\n2\n0\n4\n"
awk '{ print 10 / $1 }' n
