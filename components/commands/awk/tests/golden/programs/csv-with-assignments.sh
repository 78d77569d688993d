#@ file: /home/ana/a.csv "x,1\ny,2\n"
#@ file: /home/ana/b.txt "p q\n"
awk '{ print FILENAME ": " $1 }' FS=, a.csv 'FS= ' b.txt
