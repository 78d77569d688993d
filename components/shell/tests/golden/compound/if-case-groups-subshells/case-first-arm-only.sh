#@ fixture: files
case abc in a*) echo x;; *) echo y;; esac
