sqlite3 :memory: 'SELEC' ; sqlite3 :memory: '.exit 3'; echo $?; sqlite3 :memory: '.exit abc'; echo $?
