X=A=1; $X; printenv A
