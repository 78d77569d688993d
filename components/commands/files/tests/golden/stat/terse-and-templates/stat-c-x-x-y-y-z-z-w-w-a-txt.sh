#@ fixture: tree
stat -c '%x|%X|%y|%Y|%z|%Z|%w|%W' a.txt
