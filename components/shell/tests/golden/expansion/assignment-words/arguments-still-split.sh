A=1 printenv $(echo B C)
