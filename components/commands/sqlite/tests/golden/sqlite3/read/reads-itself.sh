echo '.read self.sql' > self.sql; sqlite3 :memory: '.read self.sql'; echo $?
