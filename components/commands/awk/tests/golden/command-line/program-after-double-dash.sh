#@ file: /home/ana/f "1\n"
awk -- '{ print "got", $0 }' f
