#@ fixture: tree
cp -a docs e; stat -c %N e/../link
