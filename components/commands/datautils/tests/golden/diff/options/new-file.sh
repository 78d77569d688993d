#@ file: /home/ana/a "x\ny\n"
diff a missing; echo "status $?"; diff -N a missing
