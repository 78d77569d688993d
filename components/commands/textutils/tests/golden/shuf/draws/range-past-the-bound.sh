shuf -i 1-1000001; shuf -i 1-1000000 -n 1 >/dev/null; echo "status $?"
