#@ fixture: free
free -b
