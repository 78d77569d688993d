awk 'BEGIN { print "b" | "sort -r"; print "a" | "sort -r"; print "z" | "cat"; print "file" > "out" }'; cat out
