#@ file: /home/ana/f "a\n"
grep -q a f; echo "status $?"; grep -q z f; echo "status $?"
