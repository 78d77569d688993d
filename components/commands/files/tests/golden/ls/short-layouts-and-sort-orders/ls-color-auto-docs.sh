#@ fixture: tree
ls --color=auto docs
