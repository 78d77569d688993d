#@ now: 90m7s
awk 'BEGIN { srand(); print srand() }'
