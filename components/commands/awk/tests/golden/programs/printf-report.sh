#@ file: /home/ana/r "apple 3 0.5\npear 12 0.25\n"
awk '{ printf "%-6s|%4d|%6.2f|%x\n", $1, $2, $2 * $3, $2 }' r
