printf '%d|%s|\n'
