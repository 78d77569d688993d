#@ fixture: arithmetic
echo $(( (-9223372036854775807 - 1) / -1 ))
