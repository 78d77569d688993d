#@ fixture: pages
curl -
