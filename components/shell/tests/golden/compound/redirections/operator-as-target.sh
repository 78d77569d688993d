#@ fixture: files
read < >
