printf 'x%s %q\n' a b c d
