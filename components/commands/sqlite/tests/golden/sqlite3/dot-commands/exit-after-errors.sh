sqlite3 :memory: -cmd 'SELEC' -cmd '.exit 3' 'SELECT 1'; echo $?
