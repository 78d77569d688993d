#@ fixture: expansion
echo $env:n
