yes | head -n 12345 | uniq -c
