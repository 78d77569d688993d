printf '%.*f|%s\n' 2 3.14159 x
