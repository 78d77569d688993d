#@ input: "'$HOME' 'a;b' '`x`'"
xargs -n 1 echo
