uniq -w x
