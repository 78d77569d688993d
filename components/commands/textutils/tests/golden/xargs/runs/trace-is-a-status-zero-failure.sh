#@ input: "'a b' c"
xargs -t echo
