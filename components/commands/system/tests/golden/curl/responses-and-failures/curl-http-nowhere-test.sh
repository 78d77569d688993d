#@ fixture: pages
curl http://nowhere.test/
