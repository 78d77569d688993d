#@ fixture: pages
curl -H
