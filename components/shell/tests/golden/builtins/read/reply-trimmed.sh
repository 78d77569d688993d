#@ fixture: scripts
echo '  a  b  c  ' | { read; echo "[$REPLY]"; }
