awk -v 1x=2 'BEGIN { print ( }'
