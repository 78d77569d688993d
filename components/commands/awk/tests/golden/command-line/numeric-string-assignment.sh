awk -v x=010 'BEGIN { print x + 0, x, (x == 10) }'
