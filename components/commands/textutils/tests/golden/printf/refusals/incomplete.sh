printf 'abc%'
