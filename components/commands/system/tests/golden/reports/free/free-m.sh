#@ fixture: free
free -m
