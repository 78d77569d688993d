#@ fixture: guarded
awk 'BEGIN { print "before"; print "x" > "readonly" }'
