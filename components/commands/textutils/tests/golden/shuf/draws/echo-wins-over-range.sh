#@ now: 5s
shuf -e x y -i 1-3
