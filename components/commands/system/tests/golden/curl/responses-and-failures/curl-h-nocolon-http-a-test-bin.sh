#@ fixture: pages
curl -H nocolon http://a.test/bin
