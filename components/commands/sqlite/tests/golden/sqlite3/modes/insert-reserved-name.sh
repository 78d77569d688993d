sqlite3 :memory: '.mode insert t' '.headers on' "SELECT 1 AS a, 'x' AS \"order\""
