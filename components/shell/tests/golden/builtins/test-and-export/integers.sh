#@ fixture: scripts
test 10 -gt 9 && echo yes
