awk --file
