cut -f x
