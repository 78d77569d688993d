#@ fixture: scripts
[ -f lib.sh ] && [ -d /tmp ] && echo ok; [ -f /tmp ] || [ -d lib.sh ] || echo neither
