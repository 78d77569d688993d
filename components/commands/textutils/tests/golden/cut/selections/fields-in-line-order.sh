#@ input: "a,b,c,d\n"
cut -d , -f 3,1
