printf '%d %d %d %s\n' ' 12 ' 0x1A 3abc 1e3
