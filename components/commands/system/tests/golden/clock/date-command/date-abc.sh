date +abc%
