join -t ab a b
