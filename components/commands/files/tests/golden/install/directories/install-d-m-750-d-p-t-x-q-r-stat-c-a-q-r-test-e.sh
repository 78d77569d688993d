#@ fixture: tree
install -d -m 750 -D -p -t x q r; stat -c %a q r; test -e x || echo no x
