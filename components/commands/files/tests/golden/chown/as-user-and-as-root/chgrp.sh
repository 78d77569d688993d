#@ fixture: tree
chgrp
