#@ file: /home/ana/t "a 1\nb 2.5\nc -1\n"
awk '{ s += $2 } END { print s, NR, s / NR }' t
