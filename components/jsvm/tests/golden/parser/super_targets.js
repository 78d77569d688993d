class A extends B {
  m(k) {
    super.x = 1;
    super[k] += 1;
    super.y++;
    --super[k];
    super.z ??= 2;
    [super.a, ...super.b] = c;
    ({ d: super.d } = e);
    return super.m(k);
  }
}
