#@ fixture: files
case x in "*") echo q;; esac
