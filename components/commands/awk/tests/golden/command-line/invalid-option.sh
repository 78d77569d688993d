awk -x 1
