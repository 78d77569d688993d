#@ fixture: tree
stat -c '%a %A %f %F %N' link
