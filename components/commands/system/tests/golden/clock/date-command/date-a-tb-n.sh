date '+a\tb\n'
