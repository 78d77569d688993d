#@ fixture: scripts
sh -c 'echo $1'
