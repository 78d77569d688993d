seq ' 5'
