#@ fixture: expansion
echo '*'.tx?
