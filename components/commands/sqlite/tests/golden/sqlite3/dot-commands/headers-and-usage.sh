sqlite3 :memory: '.headers maybe' 'SELECT 1 AS a' '.headers YES' 'SELECT 1 AS a'; echo $?
