basename -s .c a.c b.c; basename -a x/y z/w; basename -s .c -s .h a.h
