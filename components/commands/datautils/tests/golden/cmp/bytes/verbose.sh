#@ file: /home/ana/a "abc"
#@ file: /home/ana/b "xbz"
#@ file: /home/ana/c "xbzzz"
cmp -l a b; echo "status $?"; cmp -s -l a c
