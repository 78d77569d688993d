#@ file: /home/ana/f "a+\naa\n"
grep -E -G 'a+' f; echo "status $?"; grep -G -E 'a+' f
