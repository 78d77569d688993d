#@ fixture: tree
find . -newermt yesterday
