#@ fixture: guarded
awk 'BEGIN { print "x" >> "readonly" }'
