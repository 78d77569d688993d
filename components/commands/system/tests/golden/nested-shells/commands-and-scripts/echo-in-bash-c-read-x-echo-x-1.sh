#@ fixture: scripts
echo in | bash -c 'read x; echo $x $1'
