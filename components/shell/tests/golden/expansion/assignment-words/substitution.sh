x=$(echo Thu Dec 17); echo "$x"
