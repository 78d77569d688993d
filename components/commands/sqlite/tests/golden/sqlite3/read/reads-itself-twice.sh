printf '.read two.sql\n.read two.sql\n' > two.sql; sqlite3 :memory: '.read two.sql' 2>&1 | sort | uniq -c; echo $?
