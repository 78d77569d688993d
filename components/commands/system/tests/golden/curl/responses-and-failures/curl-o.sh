#@ fixture: pages
curl -o
