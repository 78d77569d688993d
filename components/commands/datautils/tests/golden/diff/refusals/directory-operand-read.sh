#@ dir: /home/ana/d
#@ file: /home/ana/d/a "x\n"
#@ file: /home/ana/a "y\n"
diff a d; echo "status $?"; diff d a
