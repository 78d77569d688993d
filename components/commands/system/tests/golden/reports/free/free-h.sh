#@ fixture: free
free -h
