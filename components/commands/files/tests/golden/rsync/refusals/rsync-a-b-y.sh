#@ fixture: tree
rsync ./a:b y
