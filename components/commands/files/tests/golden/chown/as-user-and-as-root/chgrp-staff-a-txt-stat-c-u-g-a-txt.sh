#@ fixture: tree
chgrp staff a.txt; stat -c %U:%G a.txt
