#@ now: 5s
shuf -e a b c d e; echo --; shuf -e a b c d e
