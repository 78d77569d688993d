#@ dir: /home/ana/bak
#@ file: /home/ana/notes "x\n"
sed '-ibak/*.orig' s/x/y/ notes; cat notes bak/notes.orig
