#@ fixture: pages
curl -f http://a.test/missing
