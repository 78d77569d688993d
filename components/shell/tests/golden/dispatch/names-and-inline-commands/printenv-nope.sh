#@ now: 0
printenv NOPE
