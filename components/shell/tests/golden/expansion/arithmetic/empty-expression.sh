#@ fixture: arithmetic
echo $(( ))
