#@ fixture: free
free
