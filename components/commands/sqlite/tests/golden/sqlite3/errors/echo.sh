printf '.echo on\n  SELECT 1;  \n' | sqlite3
