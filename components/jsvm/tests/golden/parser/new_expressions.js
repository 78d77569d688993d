new F;
new F();
new a.b.c(1).d;
new new A()();
new A`t`;
new.target;
