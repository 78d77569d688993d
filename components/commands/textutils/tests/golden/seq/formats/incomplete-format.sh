seq -f 'n=%' 2
