#@ fixture: files
false; case x in y) echo y;; esac; echo $?
