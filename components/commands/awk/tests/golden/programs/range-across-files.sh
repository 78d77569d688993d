#@ file: /home/ana/a "1\nstart\n2\n"
#@ file: /home/ana/b "3\nstop\n4\n"
awk '/start/,/stop/ { print FILENAME, $0 }' a b
