#@ fixture: scripts
bash -c 'echo $0 $1' a b
