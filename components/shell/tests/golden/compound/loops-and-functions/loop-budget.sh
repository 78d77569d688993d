#@ fixture: files
while [[ a ]]; do [[ a ]]; done; echo after
