#@ fixture: guarded
#@ input: "a\n"
sed 'w locked/out'
