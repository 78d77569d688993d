#@ fixture: tree
ln -sr docs/readme docs/api/r; stat -c %N docs/api/r
