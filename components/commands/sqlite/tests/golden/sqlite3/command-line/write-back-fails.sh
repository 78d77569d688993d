mkdir ro; chmod 555 ro; sqlite3 ro/x.db 'CREATE TABLE t(a)' 'SELECT 5'; echo $?; ls ro
