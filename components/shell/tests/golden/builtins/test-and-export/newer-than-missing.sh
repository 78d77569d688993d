#@ fixture: scripts
[ lib.sh -nt nope ] && echo ok; [ nope -nt nada ] || echo not
