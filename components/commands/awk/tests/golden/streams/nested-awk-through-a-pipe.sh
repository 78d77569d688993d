awk 'BEGIN { print "3 c\n1 a" | "awk \"{ print \$2 }\" | sort" }'
