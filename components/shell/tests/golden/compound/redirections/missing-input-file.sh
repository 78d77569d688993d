#@ fixture: files
read x <missing
