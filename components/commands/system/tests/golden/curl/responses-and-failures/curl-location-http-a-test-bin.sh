#@ fixture: pages
curl --location http://a.test/bin
