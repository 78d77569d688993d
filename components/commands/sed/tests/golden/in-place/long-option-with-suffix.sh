#@ file: /home/ana/f "x\n"
sed --in-place=.old s/x/y/ f; cat f f.old
