#@ fixture: pages
curl -X
