#@ now: 5s
shuf -i 1-5; echo --; shuf -i 5-1; echo --; shuf -i 1--2; echo "status $?"
