#@ fixture: scripts
bash -c 'echo out; echo oops >&2'
