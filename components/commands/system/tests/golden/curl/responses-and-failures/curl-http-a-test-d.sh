#@ fixture: pages
curl http://a.test/ -d
