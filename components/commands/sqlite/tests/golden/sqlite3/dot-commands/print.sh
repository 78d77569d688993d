sqlite3 :memory: ".print 'a  b' c" .print .
