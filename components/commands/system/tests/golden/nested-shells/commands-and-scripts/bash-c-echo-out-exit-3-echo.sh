#@ fixture: scripts
bash -c 'echo out; exit 3'; echo $?
