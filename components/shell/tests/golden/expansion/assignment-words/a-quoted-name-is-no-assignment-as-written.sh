"x"=$(echo 1 2)
