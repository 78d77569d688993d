awk 'BEGIN { print "a"; print "x" > "nodir/f"; print "b" }'
