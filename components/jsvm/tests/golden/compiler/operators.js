x = a + b * c - d;
y = a && b || (c ?? d);
z = typeof q + typeof w.e;
delete o.p, delete o?.p, delete v;
i++; ++o.n; o[k]--; o.n ??= 1; o[k] += 2;
var i;
