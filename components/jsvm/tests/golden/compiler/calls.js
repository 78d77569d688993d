o.f(a);
a?.b.c();
