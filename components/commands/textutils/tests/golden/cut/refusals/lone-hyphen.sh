cut -f -
