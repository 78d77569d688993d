#@ now: 5s
shuf -e a b c -n 2; echo --; shuf -e a b c -n 0; echo --; shuf -e a b c -n 10
