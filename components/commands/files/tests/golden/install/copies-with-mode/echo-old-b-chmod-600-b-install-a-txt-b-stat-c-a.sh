#@ fixture: tree
echo old > b; chmod 600 b; install a.txt b; stat -c %a b; cat b
