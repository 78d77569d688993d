sed -i 's/x/y/'
