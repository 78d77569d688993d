printf '.mode\n.mode csv\n.mode\n.mode nosuch\n.separator\n.nullvalue\n.read\n.save\n.nullvalue NULL\n.mode list\nSELECT NULL;\n.databases\n.\n.bogus x\n.quit\nSELECT 9;\n' | sqlite3 f.db; echo $?
