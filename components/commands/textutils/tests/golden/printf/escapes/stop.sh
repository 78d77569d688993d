printf 'a\cb'
