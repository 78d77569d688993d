awk 'BEGIN { x = "abc }'
