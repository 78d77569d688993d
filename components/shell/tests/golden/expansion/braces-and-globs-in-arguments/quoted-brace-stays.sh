#@ fixture: expansion
echo 'a{b,c}' "{x,y}"
