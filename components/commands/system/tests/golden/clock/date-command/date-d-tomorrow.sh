date -d tomorrow
