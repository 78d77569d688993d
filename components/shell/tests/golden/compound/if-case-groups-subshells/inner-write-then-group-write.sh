#@ fixture: files
{ echo a >g; } >g; read x <g; echo "[$x]"
