awk 'BEGIN { print "out"; print "err" > "/dev/stderr"; exit 5 }'
