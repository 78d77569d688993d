grep -e
