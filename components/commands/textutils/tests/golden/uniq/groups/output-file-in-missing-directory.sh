#@ file: /home/ana/in "b\n"
uniq in nowhere/out
