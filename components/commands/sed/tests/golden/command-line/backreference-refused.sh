sed 's/\(a\)\1/x/'
