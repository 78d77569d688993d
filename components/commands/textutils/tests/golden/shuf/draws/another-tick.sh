#@ now: 6s
shuf -e a b c d e
