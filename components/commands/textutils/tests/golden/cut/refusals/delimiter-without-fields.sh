cut -c 1 -d :
