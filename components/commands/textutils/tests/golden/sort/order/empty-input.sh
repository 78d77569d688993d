#@ input: ""
sort; echo "status $?"
