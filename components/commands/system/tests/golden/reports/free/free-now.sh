#@ fixture: free
free now
