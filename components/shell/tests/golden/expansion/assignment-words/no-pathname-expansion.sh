#@ fixture: expansion
x=*.txt; echo "$x" *.txt
