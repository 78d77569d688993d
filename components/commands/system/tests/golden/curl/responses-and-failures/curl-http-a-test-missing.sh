#@ fixture: pages
curl http://a.test/missing
