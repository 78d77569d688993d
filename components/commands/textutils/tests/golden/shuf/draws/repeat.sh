#@ now: 5s
shuf -r -n 5 -e a b; echo --; shuf -r -e a b | wc -l; shuf -r -n 1000001 -e a
