#@ fixture: pages
curl
