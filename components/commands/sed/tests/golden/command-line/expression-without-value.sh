sed -e
