awk 'BEGIN { print "b" > "/dev/stdout"; print "a"; close("/dev/stdout"); print "c" }'
