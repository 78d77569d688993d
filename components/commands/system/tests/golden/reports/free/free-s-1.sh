#@ fixture: free
free -s 1
