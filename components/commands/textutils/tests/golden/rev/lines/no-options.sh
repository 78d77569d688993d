rev -x
