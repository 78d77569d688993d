diff -Ux a b; diff -U -3 a b; diff -U 123456789012345678901 a b
