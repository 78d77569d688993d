#@ fixture: scripts
export 1x=2
