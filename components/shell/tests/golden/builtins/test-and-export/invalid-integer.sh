#@ fixture: scripts
test 1x -eq 2
