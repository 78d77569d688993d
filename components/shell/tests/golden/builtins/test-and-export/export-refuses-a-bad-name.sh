#@ fixture: scripts
export A=1 =2; echo "[$A]"
