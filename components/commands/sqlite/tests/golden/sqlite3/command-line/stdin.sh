echo 'SELECT 2;' | sqlite3
