#@ fixture: tree-bob
install secret b; test -e b || echo none
