awk -F
