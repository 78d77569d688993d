sed 's/a/b/ g'
