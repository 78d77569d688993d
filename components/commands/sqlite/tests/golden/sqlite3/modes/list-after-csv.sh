sqlite3 :memory: '.mode csv' '.mode list' 'SELECT 1, 2' '.separator ;' '.mode list' 'SELECT 3, 4'
