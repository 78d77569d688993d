seq -s '\t' 2
