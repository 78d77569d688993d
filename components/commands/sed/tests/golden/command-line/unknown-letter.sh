sed -k p
