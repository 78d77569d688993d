sed -n
