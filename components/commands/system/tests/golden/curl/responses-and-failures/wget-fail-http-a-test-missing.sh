#@ fixture: pages
wget --fail http://a.test/missing
