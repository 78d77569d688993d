#@ fixture: tree
#@ now: 3m
find docs -printf '%p|%f|%h|%s|%m|%M|%u|%g|%y|%i|%d|%P|%n\n'
