#@ fixture: tree
#@ now: 5s
touch -r missing f
