#@ fixture: tree
ln -f a.txt B.sh; stat -c '%s %h' B.sh a.txt
