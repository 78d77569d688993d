cut -f -0
