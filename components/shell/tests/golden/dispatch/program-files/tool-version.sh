#@ fixture: programs
#@ now: 0
tool --version
