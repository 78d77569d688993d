tail -f missing
