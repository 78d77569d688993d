#@ fixture: arithmetic
echo $(( $n + 1 ))
