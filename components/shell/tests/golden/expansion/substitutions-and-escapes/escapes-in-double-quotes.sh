#@ fixture: expansion
echo "a\$b" "a\\b" "a\"b" "a\tb"
