#@ fixture: free
free --gibi
