#@ fixture: pages
curl -sS http://a.test/bin
