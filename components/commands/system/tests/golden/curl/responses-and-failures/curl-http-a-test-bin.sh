#@ fixture: pages
curl http://a.test/bin
