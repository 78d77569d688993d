sqlite3 -cmd '.exit 4' :memory: 'SELECT 1'; echo $?
