printf '100%%\n' a
