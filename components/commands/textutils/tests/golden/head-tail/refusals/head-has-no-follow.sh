head -f missing
